// versilla-cli hyphenate from outside: input through a file, output and exit code.
#include <gtest/gtest.h>

#include <sys/wait.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

namespace {

// exitCode stays -1 when the process could not be started or did not exit normally.
struct Outcome {
    int exitCode = -1;
    std::string output; // standard output, or both streams when asked
};

// The input goes through a temporary file named after the process id, written in binary mode so
// its line ends and bytes reach the program unchanged.
Outcome runCli(const std::string& arguments, const std::string& input, bool withStderr = false) {
    const std::filesystem::path in =
        std::filesystem::temp_directory_path() / ("versilla_hyphenate_" + std::to_string(::getpid()) + ".txt");
    {
        std::ofstream f(in, std::ios::binary);
        f << input;
    }
    // stderr is dropped unless withStderr asks for it to be merged into the captured output.
    const std::string command = std::string("'") + VERSILLA_BIN_DIR + "/versilla-cli' hyphenate " + arguments +
                                " < '" + in.string() + "'" + (withStderr ? " 2>&1" : " 2>/dev/null");
    Outcome result;
    if (FILE* pipe = ::popen(command.c_str(), "r")) {
        char buffer[4096];
        std::size_t got = 0;
        while ((got = std::fread(buffer, 1, sizeof buffer, pipe)) > 0)
            result.output.append(buffer, got);
        const int status = ::pclose(pipe);
        result.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }
    // The input file is removed on every path, including a failed popen.
    std::filesystem::remove(in);
    return result;
}

} // namespace

TEST(CliHyphenate, GermanTextWithUnixLineEnds) {
    // Bare LF lines stay lines (as CR LF); UTF-8 in and out.
    const Outcome r = runCli("--lang de", "Hallo, Welt!\nM\xC3\xA4" "dchen waschen\n");
    EXPECT_EQ(r.exitCode, 0);
    EXPECT_EQ(r.output, "Hal-lo, Welt!\r\nM\xC3\xA4" "d-chen wa-schen\r\n");
}

TEST(CliHyphenate, EnglishTextWithWindowsLineEnds) {
    // An existing hyphen, a double space and the missing final line end are all kept as given.
    const Outcome r = runCli("--lang en", "hyphenation algorithm\r\nbeau-tiful  computer");
    EXPECT_EQ(r.exitCode, 0);
    EXPECT_EQ(r.output, "hy-phen-ation al-go-rithm\r\nbeau-ti-ful  com-puter");
}

TEST(CliHyphenate, ProtectedCharactersSurvive) {
    // U+00B7 and U+00AC are the protected space and hyphen.
    const Outcome r = runCli("--lang de", "\xEF\xBB\xBF" "da\xC2\xB7ist Son\xC2\xACne");
    EXPECT_EQ(r.exitCode, 0);
    EXPECT_EQ(r.output, "da-\xC2\xB7ist Son\xC2\xAC-ne");
}

TEST(CliHyphenate, CharacterOutsideTheCodePageIsRefused) {
    const Outcome r = runCli("--lang de", "Hallo\nWelt \xC4\x80 Sonne\n", true);
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_NE(r.output.find("U+0100 '\xC4\x80'"), std::string::npos) << r.output;
    EXPECT_NE(r.output.find("line 2, column 6"), std::string::npos) << r.output;
    EXPECT_EQ(r.output.find("Hal-lo"), std::string::npos) << "nothing is printed on refusal";

    // When the encoding is named, an invalid byte is refused instead of being read as another code
    // page.
    const Outcome bad = runCli("--lang en --encoding utf-8", "ab\xFF" "cd", true);
    EXPECT_EQ(bad.exitCode, 1);
    EXPECT_NE(bad.output.find("invalid UTF-8"), std::string::npos) << bad.output;
}

TEST(CliHyphenate, InputEncodingIsDetectedOrNamed) {
    // Not valid UTF-8: read as Windows-1252; the output is UTF-8.
    const Outcome latin = runCli("--lang de", "M\xE4" "dchen");
    EXPECT_EQ(latin.exitCode, 0);
    EXPECT_EQ(latin.output, "M\xC3\xA4" "d-chen");
    // This is UTF-16 little-endian text with its byte order mark, and the length 16 is given
    // because the string holds zero bytes.
    const Outcome utf16 = runCli("--lang de", std::string("\xFF\xFEM\0\xE4\0" "d\0" "c\0h\0e\0n\0", 16));
    EXPECT_EQ(utf16.exitCode, 0);
    EXPECT_EQ(utf16.output, "M\xC3\xA4" "d-chen");
    // An unknown encoding name is a command-line error with exit code 2, like the cases in the
    // next test.
    EXPECT_EQ(runCli("--lang de --encoding nonsense", "a").exitCode, 2);
}

TEST(CliHyphenate, WrongCommandLine) {
    // No arguments, an unknown language, a missing value and an extra argument all give exit code
    // 2.
    EXPECT_EQ(runCli("", "Hallo").exitCode, 2);
    EXPECT_EQ(runCli("--lang xx", "Hallo").exitCode, 2);
    EXPECT_EQ(runCli("--lang", "Hallo").exitCode, 2);
    EXPECT_EQ(runCli("--lang de extra", "Hallo").exitCode, 2);
    const Outcome help = runCli("--help", "");
    EXPECT_EQ(help.exitCode, 0);
    // The help text exits 0 and mentions the CR LF line ends.
    EXPECT_NE(help.output.find("CR LF"), std::string::npos);
}

TEST(CliHyphenate, DictionaryLanguages) {
    const Outcome de = runCli("--lang de_DE", "Alle meine Entchen\nschwimmen auf dem See,\nK\xC3\xB6pfchen in das Wasser\n");
    EXPECT_EQ(de.exitCode, 0);
    EXPECT_EQ(de.output, "Al-le mei-ne Ent-chen\r\nschwim-men auf dem See,\r\nK\xC3\xB6pf-chen in das Was-ser\r\n");
    // A region code finds its language's dictionary too.
    const Outcome fr = runCli("--lang fr_FR", "Fr\xC3\xA8re Jacques, dormez vous? Sonnez les matines");
    EXPECT_EQ(fr.exitCode, 0);
    EXPECT_EQ(fr.output, "Fr\xC3\xA8re Jacques, dor-mez vous? Son-nez les ma-tines");
}

TEST(CliHyphenate, ListAndDictionaryFolder) {
    const Outcome list = runCli("--list", "");
    EXPECT_EQ(list.exitCode, 0);
    // rfind with position 0 tests for a prefix: the list starts with the two built-in languages.
    EXPECT_EQ(list.output.rfind("de\tDeutsch\t\nen\tEnglish\t\n", 0), 0u) << list.output;
    for (const char* line : {"\nde_DE\tDeutsch (W\xC3\xB6rterbuch)\t", "\nen_US\tEnglish (dictionary)\t",
                             "\nfr\tFran\xC3\xA7" "ais\t", "\nit_IT\tItaliano\t", "\nes_ES\tEspa\xC3\xB1ol\t",
                             "\nnl_NL\tNederlands\t"})
        EXPECT_NE(list.output.find(line), std::string::npos) << line << " in\n" << list.output;

    // A folder without dictionaries leaves the built-in rules only.
    const std::filesystem::path empty =
        std::filesystem::temp_directory_path() / ("versilla_nodicts_" + std::to_string(::getpid()));
    std::filesystem::create_directories(empty);
    const std::string dir = " --dict-dir '" + empty.string() + "'";
    const Outcome bare = runCli("--list" + dir, "");
    EXPECT_EQ(bare.exitCode, 0);
    EXPECT_EQ(bare.output, "de\tDeutsch\t\nen\tEnglish\t\n");
    // A dictionary code is refused in that folder with exit code 2, while the built-in de still
    // hyphenates.
    EXPECT_EQ(runCli("--lang de_DE" + dir, "Alle").exitCode, 2);
    EXPECT_EQ(runCli("--lang de" + dir, "Hallo").output, "Hal-lo");
    std::filesystem::remove_all(empty);

    // --list together with --lang, and --lang given twice, are both refused.
    EXPECT_EQ(runCli("--list --lang de", "").exitCode, 2);
    EXPECT_EQ(runCli("--lang de --lang en", "").exitCode, 2);
}
