// The lyric text editor's logic: text from the song, file names, loading and saving.
#include "song/LyricTextFile.h"

#include <gtest/gtest.h>

#include <atomic>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <string>
#include <sys/resource.h>
#include <unistd.h>
#include <vector>

namespace {

namespace fs = std::filesystem;
using namespace versilla::song;

std::string readAll(const fs::path& p)
{
    std::ifstream in(p, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Each test gets a fresh directory under the temp path; the process id plus a counter keeps
// concurrent test processes and successive tests apart, and remove_all first clears anything left
// by an earlier run that had the same id.
class TextFileTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        static std::atomic<int> counter{0};
        dir = fs::temp_directory_path() /
              ("versilla_lyrictext_" + std::to_string(::getpid()) + "_" + std::to_string(counter++));
        fs::remove_all(dir);
        fs::create_directories(dir);
    }
    void TearDown() override
    {
        // The error_code overload keeps a failed cleanup from throwing out of TearDown.
        std::error_code ec;
        fs::remove_all(dir, ec);
    }
    fs::path dir;
};

// The table shows the joining rule: an item gets a hyphen before the next one unless it ends in a
// space or a hyphen, or the next item is the line-break mark. For example, "Hal","lo
// ","Welt","\xB6" gives "Hal-lo Welt\r\n", with "\xB6" turned into CR LF.
TEST(LyricTextFromSong, Table)
{
    struct Case {
        const char* name;
        std::vector<std::string> items;
        std::string text;
    };
    const std::vector<Case> cases = {
        {"syllables of one word get hyphens", {"Hal", "lo ", "Welt", "\xB6"}, "Hal-lo Welt\r\n"},
        {"an item ending in a hyphen gets no second one", {"Rock-", "n", "roll "}, "Rock-n-roll "},
        {"a list starting with a line break", {"\xB6", "Hal", "lo"}, "\r\nHal-lo"},
        {"no hyphen before a line break", {"Herz", "\xB6", "Schmerz"}, "Herz\r\nSchmerz"},
        {"a line break inside an item", {"Herz\xB6", "Schmerz"}, "Herz\r\nSchmerz"},
        {"protected characters stay", {"a\xB7" "b", "c\xAC" "d "}, "a\xB7" "b-c\xAC" "d "},
        {"empty list", {}, ""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(lyricTextFromSong(c.items), c.text) << c.name;
}

TEST(LyricTextFileNames, LoadAndSaveRules)
{
    // Loading looks for ".txt" in lower case only; saving for ".TXT" in any case.
    EXPECT_EQ(textFileNameAfterLoad("/x/lied.TXT"), "/x/lied.TXT.txt");
    EXPECT_EQ(textFileNameAfterLoad("/x/lied.txt"), "/x/lied.txt");
    EXPECT_EQ(textFileNameAfterLoad("/x/lied"), "/x/lied.txt");
    EXPECT_EQ(textFileNameAfterLoad("/x/lied.txt.bak"), "/x/lied.txt.bak");
    EXPECT_EQ(textFileNameForSave("/x/lied.TXT"), "/x/lied.TXT");
    EXPECT_EQ(textFileNameForSave("/x/lied.Txt"), "/x/lied.Txt");
    EXPECT_EQ(textFileNameForSave("/x/lied"), "/x/lied.txt");
    // Saving keeps any existing ".txt" ending whatever its case, but any other ending, such as
    // ".md", gets ".txt" added after it.
    EXPECT_EQ(textFileNameForSave("/x/lied.md"), "/x/lied.md.txt");
}

TEST(LyricTextQuestions, ClearAsksOnlyForARealText)
{
    EXPECT_FALSE(clearTextAsks(""));
    EXPECT_FALSE(clearTextAsks("     "));
    EXPECT_TRUE(clearTextAsks("  a  "));
    EXPECT_TRUE(clearTextAsks("\r\n")); // only blanks count as nothing
}

TEST_F(TextFileTest, SaveAndLoadKeepEveryByte)
{
    // The bytes cover every value from 1 to 255 plus CR LF and the two protection marks, so any
    // change to line ends or high bytes on the round trip shows as a mismatch.
    std::string bytes;
    for (int b = 1; b < 256; ++b)
        bytes += static_cast<char>(b);
    bytes += "\r\nHal-lo\xB7Welt\xAC\r\n";
    const fs::path file = dir / "lied.txt";
    // The overwrite question depends on whether the file exists: false before the first save, true
    // after it.
    EXPECT_FALSE(saveAsAsksOverwrite(file));
    // The streamed message() is evaluated only when the assertion fails, and it saves a second
    // time.
    ASSERT_TRUE(saveLyricText(file, bytes)) << saveLyricText(file, bytes).message();
    EXPECT_TRUE(saveAsAsksOverwrite(file));
    EXPECT_EQ(readAll(file), bytes);
    const LyricTextLoad load = loadLyricText(file);
    ASSERT_TRUE(load.status);
    EXPECT_EQ(load.text, bytes);
    // Saving again replaces the whole file (no leftovers of a longer text).
    ASSERT_TRUE(saveLyricText(file, "kurz"));
    EXPECT_EQ(readAll(file), "kurz");
    // No temporary files stay behind.
    int files = 0;
    // Exactly one entry means saving left no temporary file next to the target.
    for ([[maybe_unused]] const auto& e : fs::directory_iterator(dir))
        ++files;
    EXPECT_EQ(files, 1);
}

TEST_F(TextFileTest, FilesAreReadAndWrittenInTheirEncoding)
{
    const fs::path file = dir / "lied.txt";
    const std::vector<std::string> files = {
        "M\xC3\xA4" "d-chen\r\n\xD0\x9B\xD1\x8E",   // UTF-8
        "\xEF\xBB\xBFM\xC3\xA4" "d-chen",                // UTF-8 with a byte order mark
        std::string("\xFF\xFEM\0\xE4\0", 6),            // UTF-16LE
        "M\xE4" "d-chen\xB7zwei\r\n",                    // Windows-1252, not valid UTF-8
    };
    // Each file is loaded into UTF-8, which must start with "M" and the two UTF-8 bytes of "ä",
    // then saved in the detected encoding; this must reproduce the original bytes, including the
    // byte order mark and the UTF-16 layout.
    for (const std::string& bytes : files) {
        {
            std::ofstream out(file, std::ios::binary | std::ios::trunc);
            out << bytes;
        }
        const DecodedLyricText load = loadLyricTextFile(file);
        ASSERT_TRUE(load.status);
        EXPECT_EQ(load.utf8.substr(0, 3), "M\xC3\xA4");
        ASSERT_TRUE(saveLyricTextFile(file, load.utf8, load.encoding));
        EXPECT_EQ(readAll(file), bytes);
    }
    // A character the encoding cannot hold fails and leaves the file alone.
    const SongStatus refused = saveLyricTextFile(file, "\xD0\x9B", versilla::text::TextEncoding::windows1252());
    EXPECT_FALSE(refused);
    EXPECT_NE(refused.message().find("U+041B"), std::string::npos) << refused.message();
    EXPECT_EQ(readAll(file), files.back());
    // New texts: Windows-1252 as always when it can hold them, else UTF-8.
    EXPECT_EQ(encodingForNewText("M\xC3\xA4" "dchen"), versilla::text::TextEncoding::windows1252());
    EXPECT_EQ(encodingForNewText("\xD0\x9B"), versilla::text::TextEncoding::utf8());
}

TEST_F(TextFileTest, AFailedLoadGivesAnEmptyTextAndAReason)
{
    // A missing file and a directory both fail with an empty text, and the message for the missing
    // file names it.
    const LyricTextLoad missing = loadLyricText(dir / "fehlt.txt");
    EXPECT_FALSE(missing.status);
    EXPECT_TRUE(missing.text.empty());
    EXPECT_NE(missing.status.message().find("fehlt.txt"), std::string::npos);
    const LyricTextLoad folder = loadLyricText(dir);
    EXPECT_FALSE(folder.status);
    EXPECT_TRUE(folder.text.empty());
}

TEST_F(TextFileTest, AFailedSaveLeavesTheOldFileIntact)
{
    const fs::path file = dir / "lied.txt";
    const std::string old = "Hal-lo Welt\r\n";
    {
        std::ofstream out(file, std::ios::binary);
        out << old;
    }
    // Files may grow to 64 bytes only: writing the long text fails part way, as
    // on a full disk. Truncating the target first would have lost the old text.
    struct rlimit saved {};
    ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &saved), 0);
    // Without ignoring SIGXFSZ, exceeding the size limit would kill the test process; ignored, the
    // write just fails with an error.
    auto previousHandler = std::signal(SIGXFSZ, SIG_IGN);
    // Only the soft limit is lowered and the hard limit is copied unchanged, so the saved limit
    // can be restored without privileges.
    struct rlimit small = saved;
    small.rlim_cur = 64;
    ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &small), 0);
    // 4096 bytes far exceed the 64-byte limit, so the write fails part way.
    const SongStatus s = saveLyricText(file, std::string(4096, 'x'));
    ::setrlimit(RLIMIT_FSIZE, &saved);
    std::signal(SIGXFSZ, previousHandler);

    EXPECT_FALSE(s);
    EXPECT_NE(s.message().find("lied.txt"), std::string::npos);
    EXPECT_EQ(readAll(file), old);
    int files = 0;
    for ([[maybe_unused]] const auto& e : fs::directory_iterator(dir))
        ++files;
    EXPECT_EQ(files, 1); // the temporary file is gone too
}

TEST_F(TextFileTest, SavingOverAFolderFails)
{
    // The target is a non-empty directory; the save must fail without removing it or its content.
    fs::create_directories(dir / "ordner.txt" / "inhalt");
    const SongStatus s = saveLyricText(dir / "ordner.txt", "x");
    EXPECT_FALSE(s);
    EXPECT_TRUE(fs::is_directory(dir / "ordner.txt" / "inhalt"));
}

} // namespace
