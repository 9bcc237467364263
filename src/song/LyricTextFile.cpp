/*
 * Turns the song's lyric list into editable text and moves lyric text files between disk and
 * memory. lyricTextFromSong expands the line-break marks through withLineBreaks and joins
 * syllables with hyphens. loadLyricText and saveLyricText move raw bytes, and loadLyricTextFile
 * and saveLyricTextFile wrap them with decoding and encoding, so the encoding a file was read in
 * can be handed back when it is saved. The naming and question helpers keep no state and only look
 * at a string or the file system.
 */
#include "song/LyricTextFile.h"

#include "lyrics/Marks.h"
#include "song/SongWriter.h"
#include "song/WorkingCopies.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <system_error>

namespace versilla::song {

namespace {

// Each line-break mark grows into the two bytes CR LF. Every other byte, other marks included,
// passes through unchanged.
std::string withLineBreaks(const std::string& item)
{
    std::string out;
    out.reserve(item.size() + 2);
    for (char c : item) {
        if (c == lyrics::kLineBreak)
            out += "\r\n";
        else
            out += c;
    }
    return out;
}

} // namespace

std::string lyricTextFromSong(const std::vector<std::string>& items)
{
    std::string text;
    // Holds the previous item after conversion, so a line-break item is seen ending in '\n' and so
    // counts as a word end.
    std::string previous;
    bool first = true;
    for (const std::string& item : items) {
        std::string converted = withLineBreaks(item);
        if (!first) {
            const bool previousEndsWord =
                !previous.empty() && (previous.back() == ' ' || previous.back() == '\n' || previous.back() == '-');
            // An item that is or begins with a line-break mark converts to text starting with
            // '\r', so no hyphen goes before a break. An empty item takes a hyphen and gives none
            // to the next: "a", "", "b" gives "a--b".
            const bool startsLine = !converted.empty() && converted.front() == '\r';
            if (!previousEndsWord && !startsLine)
                text += '-';
        }
        text += converted;
        previous = std::move(converted);
        first = false;
    }
    return text;
}

std::string textFileNameAfterLoad(std::string chosen)
{
    // The search is case-sensitive and matches anywhere in the name, so "a.txt.bak" is kept as it
    // is.
    if (chosen.find(".txt") == std::string::npos)
        chosen += ".txt";
    return chosen;
}

std::string textFileNameForSave(std::string chosen)
{
    // The upper-case copy serves only the test. `chosen` keeps its own case and, when needed, gets
    // a lower-case ".txt".
    std::string upper = chosen;
    std::transform(upper.begin(), upper.end(), upper.begin(),
                   [](unsigned char c) { return static_cast<char>(std::toupper(c)); });
    if (upper.find(".TXT") == std::string::npos)
        chosen += ".txt";
    return chosen;
}

bool clearTextAsks(std::string_view text)
{
    // Only the byte 0x20 counts as blank, so a text of tabs or line breaks asks. An empty text
    // gives npos and does not ask.
    return text.find_last_not_of(' ') != std::string_view::npos;
}

bool saveAsAsksOverwrite(const std::filesystem::path& path)
{
    // With the error_code overload, a check that fails reports false instead of throwing, and then
    // no overwrite question is asked.
    std::error_code ec;
    return std::filesystem::exists(path, ec);
}

LyricTextLoad loadLyricText(const std::filesystem::path& path)
{
    LyricTextLoad load;
    // Anything read before a failure is dropped, so a failed load always hands back an empty text.
    load.status = readFileBytes(path, load.text);
    if (!load.status)
        load.text.clear();
    return load;
}

SongStatus saveLyricText(const std::filesystem::path& path, std::string_view text)
{
    std::error_code ec;
    // Tested before writing, so that a folder gives this message instead of whatever the atomic
    // write would report.
    if (std::filesystem::is_directory(path, ec))
        return SongStatus::failure(path.string() + ": is a folder, not a file");
    return writeFileAtomically(path, text);
}

DecodedLyricText loadLyricTextFile(const std::filesystem::path& path, const std::optional<text::TextEncoding>& forced,
                                   const text::TextEncoding& fallback)
{
    DecodedLyricText result;
    LyricTextLoad load = loadLyricText(path);
    result.status = load.status;
    // On a read failure the result keeps an empty text and a default encoding.
    if (!load.status)
        return result;
    // The encoding that decoding settled on is stored with the text, so a later save can pass it
    // to saveLyricTextFile.
    text::DecodedText decoded = text::decodeText(load.text, forced, fallback);
    result.utf8 = std::move(decoded.utf8);
    result.encoding = decoded.encoding;
    return result;
}

text::TextEncoding encodingForNewText(std::string_view utf8)
{
    // The full encoding is done only for its ok flag, and its bytes are thrown away. An empty or
    // ASCII-only text gives Windows-1252.
    if (text::encodeText(utf8, text::TextEncoding::windows1252()).ok)
        return text::TextEncoding::windows1252();
    return text::TextEncoding::utf8();
}

SongStatus saveLyricTextFile(const std::filesystem::path& path, std::string_view utf8,
                             const text::TextEncoding& encoding)
{
    const text::EncodedText encoded = text::encodeText(utf8, encoding);
    if (!encoded.ok) {
        char what[64];
        // An offending value of 0 marks input that is not valid UTF-8, located by offendingAt.
        // Otherwise it is the first code point the encoding lacks, e.g. "U+4E2D cannot be written
        // in ". The encoding's name is appended as a std::string, so a long name is not cut off by
        // the 64-byte buffer.
        if (encoded.offending == 0)
            std::snprintf(what, sizeof what, "invalid UTF-8 at byte %zu", encoded.offendingAt);
        else
            std::snprintf(what, sizeof what, "U+%04X cannot be written in ", static_cast<unsigned>(encoded.offending));
        std::string reason = what;
        if (encoded.offending != 0)
            reason += encoding.displayName();
        return SongStatus::failure(path.string() + ": " + reason);
    }
    // Reached only when encoding succeeded. An encoding failure returns above, before any file is
    // touched.
    return saveLyricText(path, encoded.bytes);
}

} // namespace versilla::song
