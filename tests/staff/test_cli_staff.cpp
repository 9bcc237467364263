// versilla-cli staff: the page as the staff view places it, and its command line.
#include "../workflow/SongBuilder.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <sys/wait.h>
#include <unistd.h>

namespace {

namespace fs = std::filesystem;
using workflowtest::Track;

// Each test gets its own temporary directory holding one song, and run always calls the staff
// command, writing stdout and stderr to files there.
class CliStaff : public ::testing::Test {
protected:
    void SetUp() override {
        static std::atomic<int> counter{0};
        dir = fs::temp_directory_path() /
              ("versilla_cli_staff_" + std::to_string(::getpid()) + "_" + std::to_string(counter++));
        fs::remove_all(dir);
        fs::create_directories(dir);
        // 480 ticks per quarter (240 per eighth), 20 eighths; C sharp and the C above it.
        Track conductor;
        // The song ends at tick 4800, which is 20 eighths of 240 ticks and gives the eighthCount
        // of 20 in the output.
        conductor.tempo(0, 500000).end(4800);
        Track melody;
        melody.lyric(480, "Hal").noteOn(480, 1, 61).lyric(960, "lo").noteOn(960, 1, 72).noteOff(4000, 1, 61).end(4800);
        std::ofstream(dir / "song.mid", std::ios::binary) << workflowtest::songBytes(1, 480, {conductor, melody});
    }
    void TearDown() override {
        std::error_code ec;
        fs::remove_all(dir, ec);
    }
    // Both output files are overwritten on every call, so out() always holds the latest run only.
    int run(const std::string& args) {
        const std::string cmd = std::string("'") + VERSILLA_BIN_DIR + "/versilla-cli' staff " + args + " >'" +
                                (dir / "out").string() + "' 2>'" + (dir / "err").string() + "'";
        const int status = std::system(cmd.c_str());
        // A run killed by a signal yields -1, so it can never match an expected exit code.
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }
    std::string out() const {
        std::ifstream in(dir / "out", std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }
    std::string song() const { return "'" + (dir / "song.mid").string() + "'"; }

    fs::path dir;
};

TEST_F(CliStaff, PrintsThePageAsTheStaffPlacesIt) {
    ASSERT_EQ(run(song()), 0);
    // At 40 pixels per eighth from a left edge of 60 for eighth 1, tick 480 (eighth 3) lands at x
    // 140 and tick 960 (eighth 5) at x 220. Only the C sharp gets a sharp, drawn 9 pixels left of
    // its note and 3 pixels higher.
    EXPECT_EQ(out(), "{\"firstEighth\":1,\"eighthCount\":20,"
                     "\"lyrics\":[[140,120,\"Hal\xC2\xA4\",14087678,0],[220,120,\"lo\xC2\xA4\",14087678,0]],"
                     "\"notes\":[[140,82],[220,54]],\"sharps\":[[131,79]]}\n");
    // A short song has one page only; one octave up moves every note 28 pixels up.
    ASSERT_EQ(run(song() + " --page 2 --octave 1"), 0);
    // Page 2 still prints page 1 (firstEighth 1), and every y drops by 28: 82 to 54, 54 to 26 and
    // the sharp 79 to 51.
    EXPECT_EQ(out(), "{\"firstEighth\":1,\"eighthCount\":20,"
                     "\"lyrics\":[[140,120,\"Hal\xC2\xA4\",14087678,0],[220,120,\"lo\xC2\xA4\",14087678,0]],"
                     "\"notes\":[[140,54],[220,26]],\"sharps\":[[131,51]]}\n");
}

TEST_F(CliStaff, RefusesAWrongCommandLineOrAMissingFile) {
    // Exit code 2 is for command-line errors (octave 2, page 0, an unknown option, no song given),
    // and 1 is for a song file that does not exist.
    EXPECT_EQ(run(song() + " --octave 2"), 2);
    EXPECT_EQ(run(song() + " --page 0"), 2);
    EXPECT_EQ(run(song() + " --frobnicate"), 2);
    EXPECT_EQ(run(""), 2);
    EXPECT_EQ(run("'" + (dir / "missing.mid").string() + "'"), 1);
}

TEST_F(CliStaff, ACorpusSongPagesForward) {
    const std::string corpus = std::string("'") + VERSILLA_CORPUS_DIR + "/generated/haenschen_klein.mid'";
    ASSERT_EQ(run(corpus + " --page 2"), 0);
    // Page 2 starting at eighth 33 means 32 eighths per page for this corpus song of 128 eighths.
    EXPECT_NE(out().find("{\"firstEighth\":33,\"eighthCount\":128,"), std::string::npos) << out();
}

} // namespace
