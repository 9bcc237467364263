// versilla-cli hyphenate --lang de|en|CODE: the lyric text hyphenation run as a filter.
#include "Command.h"
#include "HyphenationChoice.h"

#include "text/CodePage1252.h"
#include "text/Encoding.h"
#include "text/LineEnds.h"
#include "text/HyphenDictionaries.h"

#include <cstdio>
#include <optional>
#include <string>

namespace {

using namespace versilla::text;

constexpr const char* kName = "hyphenate";

constexpr const char* kHelp =
    "usage: versilla-cli hyphenate --lang de|en|CODE [--dict-dir DIR] [--encoding E]\n"
    "       versilla-cli hyphenate --list [--dict-dir DIR]\n"
    "\n"
    "Splits every word of the text on standard input into syllables with \"-\",\n"
    "German (de) or English (en) rules, or a hyphenation dictionary (CODE, as\n"
    "--list prints it, e.g. de_DE, fr), and prints the result as UTF-8 with CR LF\n"
    "line ends. A dictionary splits words as they are sung: a first syllable may\n"
    "be one letter, the last has at least two, and every syllable has a vowel.\n"
    "Existing \"-\" marks are replaced; the protected hyphen U+00AC and the\n"
    "protected space U+00B7 are kept. Lines ending in a bare LF are read as lines\n"
    "(LF is taken as CR LF), so Unix text files keep their lines.\n"
    "\n"
    "  --list          print the languages: one line \"CODE<TAB>name<TAB>file\" each\n"
    "  --encoding E    the encoding of the input: auto (the default: a byte order\n"
    "                  mark, else UTF-8 when the text is valid UTF-8, else\n"
    "                  Windows-1252), utf-8, utf-16le, utf-16be, or an 8-bit code\n"
    "                  page (cp1252, cp1250, cp1251, koi8-r, iso-8859-2 ...)\n"
    "  --dict-dir DIR  the folder of the dictionaries \"hyph_*.dic\" (default\n"
    "                  /usr/share/hyphen)\n"
    "\n"
    "Exit status: 0 done, 1 the text holds a character outside Windows-1252 or is\n"
    "not valid UTF-8 under --encoding utf-8, or the dictionary cannot be loaded (nothing is printed),\n"
    "2 wrong command line.\n";

// Reads the stream in 64 KiB chunks until fread returns 0. ok is false if the stream's error
// indicator is set, and the bytes read before the error are still returned.
std::string readAll(std::FILE* in, bool& ok) {
    std::string data;
    char buffer[1 << 16];
    std::size_t got = 0;
    while ((got = std::fread(buffer, 1, sizeof buffer, in)) > 0)
        data.append(buffer, got);
    ok = std::ferror(in) == 0;
    return data;
}

// Gets the byte length of a UTF-8 character from its lead byte: 0xxxxxxx gives 1, 110xxxxx gives 2
// (e.g. 0xC3), 1110xxxx gives 3, 11110xxx gives 4. A continuation or invalid lead byte gives 1.
std::size_t utf8SequenceLength(unsigned char lead) {
    if (lead < 0x80)
        return 1;
    if ((lead & 0xE0) == 0xC0)
        return 2;
    if ((lead & 0xF0) == 0xE0)
        return 3;
    if ((lead & 0xF8) == 0xF0)
        return 4;
    return 1;
}

// "line L, column C" of a byte offset in UTF-8 text, columns in characters.
std::string positionOf(std::string_view utf8, std::size_t offset) {
    std::size_t line = 1, column = 1;
    for (std::size_t i = 0; i < offset && i < utf8.size(); ++i) {
        const auto c = static_cast<unsigned char>(utf8[i]);
        if (c == '\n') {
            ++line;
            column = 1;
        } else if ((c & 0xC0) != 0x80) {
            ++column;
        }
    }
    return "line " + std::to_string(line) + ", column " + std::to_string(column);
}

// --help or -h is honoured only as the sole argument. Any other mix falls to the option parser.
int hyphenate(const std::vector<std::string>& args) {
    if (args.size() == 1 && (args[0] == "--help" || args[0] == "-h")) {
        std::fputs(kHelp, stdout);
        return 0;
    }
    std::string lang;
    bool list = false;
    std::filesystem::path folder = systemDictionaryFolder();
    std::optional<versilla::text::TextEncoding> encoding; // nullopt: detected
    for (std::size_t i = 0; i < args.size(); ++i) {
        const bool hasValue = i + 1 < args.size();
        // --lang is accepted once. A second --lang, or any option missing its value, falls to the
        // usage error at the end.
        if (args[i] == "--lang" && hasValue && lang.empty()) {
            lang = args[++i];
        } else if (args[i] == "--dict-dir" && hasValue) {
            folder = args[++i];
        } else if (args[i] == "--encoding" && hasValue) {
            // The name is validated before encodingFromName is called on it.
            if (!versilla::text::knownEncodingName(args[i + 1]))
                return versilla::cli::usageError(kName, "--encoding takes auto, utf-8, utf-16le, utf-16be or an "
                                                        "8-bit code page such as cp1252, cp1250, cp1251");
            encoding = versilla::text::encodingFromName(args[++i]);
        } else if (args[i] == "--list") {
            list = true;
        } else {
            return versilla::cli::usageError(kName, "expected --lang de, --lang en, --lang CODE or --list");
        }
    }
    // Exactly one of --list and --lang must be given: both, or neither, is a usage error.
    if (list == !lang.empty())
        return versilla::cli::usageError(kName, "expected either --lang or --list");
    if (list) {
        std::fputs(versilla::cli::hyphenationLanguageList(folder).c_str(), stdout);
        return 0;
    }
    versilla::cli::HyphenationChoice choice;
    std::string error;
    // An unknown language is a command-line error. A dictionary that exists but cannot be loaded
    // gives exit status 1.
    switch (choice.choose(lang, folder, error)) {
    case versilla::cli::HyphenationChoice::Lookup::Found:
        break;
    case versilla::cli::HyphenationChoice::Lookup::Unknown:
        return versilla::cli::usageError(kName, error);
    case versilla::cli::HyphenationChoice::Lookup::LoadFailed:
        std::fprintf(stderr, "versilla-cli %s: %s\n", kName, error.c_str());
        return 1;
    }

    // All of standard input is read and checked before anything is written, so a failure prints
    // nothing to stdout.
    bool readOk = true;
    std::string input = readAll(stdin, readOk);
    if (!readOk) {
        std::fprintf(stderr, "versilla-cli %s: cannot read standard input\n", kName);
        return 1;
    }
    // Forced UTF-8 is checked as it stands; anything else is decoded first.
    const bool strictUtf8 = encoding && encoding->kind == versilla::text::TextEncoding::Kind::Utf8;
    // Under forced UTF-8 the raw bytes are kept, so invalid sequences reach utf8ToCp1252 and are
    // reported with their position. Every other choice is decoded to UTF-8 first.
    const std::string decoded = strictUtf8 ? input : versilla::text::decodeText(input, encoding).utf8;
    std::string_view utf8(decoded);
    // A leading byte order mark is dropped here, because U+FEFF has no Windows-1252 byte and would
    // make the conversion fail.
    if (utf8.substr(0, 3) == "\xEF\xBB\xBF")
        utf8.remove_prefix(3);

    const Cp1252Result converted = utf8ToCp1252(utf8);
    if (!converted.ok) {
        const std::string where = positionOf(utf8, converted.offendingAt);
        // An offending code of 0 marks invalid UTF-8. A nonzero code is a valid character with no
        // Windows-1252 byte.
        if (converted.offending == 0) {
            std::fprintf(stderr, "versilla-cli %s: invalid UTF-8 at %s (byte %zu)\n", kName, where.c_str(),
                         converted.offendingAt);
        } else {
            // Echoes the character's own bytes, taking the sequence length from its lead byte.
            const std::string_view ch = utf8.substr(
                converted.offendingAt, utf8SequenceLength(static_cast<unsigned char>(utf8[converted.offendingAt])));
            std::fprintf(stderr, "versilla-cli %s: character U+%04X '%.*s' at %s has no Windows-1252 byte\n", kName,
                         static_cast<unsigned>(converted.offending), static_cast<int>(ch.size()), ch.data(),
                         where.c_str());
        }
        return 1;
    }

    // Bare LF line ends become CR LF before hyphenating, then the Windows-1252 result is converted
    // back to UTF-8 for output.
    const std::string result = choice.hyphenate(bareLfToCrLf(converted.bytes), 0);
    const std::string out = cp1252ToUtf8(result);
    // A short write or a failed flush gives exit status 1.
    if (std::fwrite(out.data(), 1, out.size(), stdout) != out.size() || std::fflush(stdout) != 0) {
        std::fprintf(stderr, "versilla-cli %s: cannot write standard output\n", kName);
        return 1;
    }
    return 0;
}

const versilla::cli::Command reg(kName,
                                 "--lang de|en|CODE [--dict-dir DIR] | --list   hyphenate UTF-8 text from standard "
                                 "input (--help for details)",
                                 &hyphenate);

} // namespace
