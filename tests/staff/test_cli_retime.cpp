// versilla-cli retime: the editor's re-timing by taps without a window, and its refusals.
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

class CliRetime : public ::testing::Test {
protected:
    void SetUp() override {
        static std::atomic<int> counter{0};
        dir = fs::temp_directory_path() /
              ("versilla_cli_retime_" + std::to_string(::getpid()) + "_" + std::to_string(counter++));
        fs::remove_all(dir);
        fs::create_directories(dir);
        // 480 ticks per quarter at 120 BPM: 480 ticks are 500 ms. Notes at
        // 500, 1000 and 1500 ms; every syllable sits 200 ticks (208 ms) late.
        Track conductor;
        conductor.tempo(0, 500000).end(4800);
        Track melody;
        melody.noteOn(480, 1, 60).lyric(680, "Hal-").noteOff(880, 1, 60);
        melody.noteOn(960, 1, 62).lyric(1160, "lo ").noteOff(1360, 1, 62);
        melody.noteOn(1440, 1, 64).lyric(1640, "Welt ").noteOff(1840, 1, 64);
        melody.end(4800);
        write("song.mid", workflowtest::songBytes(1, 480, {conductor, melody}));
        Track silent;
        silent.noteOn(480, 1, 60).noteOff(960, 1, 60).end(4800);
        write("silent.mid", workflowtest::songBytes(1, 480, {conductor, silent}));
    }
    void TearDown() override {
        std::error_code ec;
        fs::remove_all(dir, ec);
    }
    void write(const std::string& name, const std::string& bytes) {
        std::ofstream(dir / name, std::ios::binary) << bytes;
    }
    std::string path(const std::string& name) const { return "'" + (dir / name).string() + "'"; }
    int run(const std::string& command, const std::string& args) {
        const std::string cmd = std::string("'") + VERSILLA_BIN_DIR + "/versilla-cli' " + command + " " +
                                args + " >'" + (dir / "out").string() + "' 2>'" + (dir / "err").string() +
                                "'";
        const int status = std::system(cmd.c_str());
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }
    std::string read(const std::string& name) const {
        std::ifstream in(dir / name, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }
    /// The "rows" of `versilla-cli lyrics` for the written song.
    std::string rowsOf(const std::string& name) {
        EXPECT_EQ(run("lyrics", path(name)), 0);
        const std::string json = read("out");
        const std::size_t at = json.find("\"rows\":");
        return at == std::string::npos ? json : json.substr(at);
    }

    fs::path dir;
};

// Each tap lies 20 ms or less from its note at 500, 1000 or 1500 ms, inside the --snap 120 window,
// so all three syllables snap onto their note ticks.
TEST_F(CliRetime, TapsNearTheNotesPutEverySyllableOnItsNoteTick) {
    write("taps", "520\n990\n1480\n");
    ASSERT_EQ(run("retime",
                  path("song.mid") + " --taps " + path("taps") + " -o " + path("new.mid") + " --snap 120"),
              0)
        << read("err");
    // The summary counts three rows, three retimed by taps, three snapped and none moved, because
    // the taps cover every syllable.
    EXPECT_EQ(read("out"), "{\"rows\":3,\"retimed\":3,\"snapped\":3,\"moved\":0}\n");
    // The rows now carry the note ticks 480, 960 and 1440 with their times 500, 1000 and 1500 ms,
    // and the listing shows lo and Welt without their trailing space.
    EXPECT_EQ(rowsOf("new.mid"),
              "\"rows\":[{\"zeit\":500,\"strzeit\":\"0:00:00.500\",\"text\":\"Hal\xC2\xAC\xC2\xA4\","
              "\"gesticks\":480},"
              "{\"zeit\":1000,\"strzeit\":\"0:00:01.000\",\"text\":\"lo\",\"gesticks\":960},"
              "{\"zeit\":1500,\"strzeit\":\"0:00:01.500\",\"text\":\"Welt\",\"gesticks\":1440}]}\n");
}

// Without --snap the single tap only re-times syllable 2, from 1208 ms (tick 1160) to 1100 ms, and
// the same 108 ms offset moves Welt from 1708 to 1600 ms.
TEST_F(CliRetime, ARunFromALaterSyllableCarriesItsOffsetToTheRest) {
    // Without snapping: "lo" (syllable 2) from 1208 to 1100 ms, "Welt" 108 ms earlier too.
    write("taps", "1100\n");
    ASSERT_EQ(
        run("retime", path("song.mid") + " --taps " + path("taps") + " -o " + path("new.mid") + " --from 2"),
        0)
        << read("err");
    // Hence one row retimed, one moved and none snapped; Hal- before the run is not touched.
    EXPECT_EQ(read("out"), "{\"rows\":3,\"retimed\":1,\"snapped\":0,\"moved\":1}\n");
    const std::string rows = rowsOf("new.mid");
    // 708 ms is Hal- at its old tick 680 (680 * 500 / 480, rounded down), unchanged because the
    // run starts at syllable 2.
    EXPECT_NE(rows.find("{\"zeit\":708,"), std::string::npos) << rows;
    EXPECT_NE(rows.find("{\"zeit\":1100,"), std::string::npos) << rows;
    EXPECT_NE(rows.find("{\"zeit\":1600,"), std::string::npos) << rows;
}

TEST_F(CliRetime, TapsPastTheLastSyllableAreIgnoredAndSaid) {
    // Five taps meet three syllables, so the last two are counted in the warning on stderr while
    // the run still succeeds with exit code 0.
    write("taps", "600\n1100\n1600\n2100\n2600\n");
    ASSERT_EQ(run("retime", path("song.mid") + " --taps " + path("taps") + " -o " + path("new.mid")), 0);
    EXPECT_EQ(read("out"), "{\"rows\":3,\"retimed\":3,\"snapped\":0,\"moved\":0}\n");
    EXPECT_NE(read("err").find("2 tap(s) past the last syllable ignored"), std::string::npos) << read("err");
}

// Each case must exit with 1, leave no output song, name the problem in stderr and print nothing
// to stdout.
TEST_F(CliRetime, RefusesWithoutWritingAnything) {
    struct Case {
        const char* what;
        std::string song;
        std::string taps;
        std::string extra;
        const char* says;
    };
    // The last case taps 600 ms for syllable 2, which is earlier than Hal- at 708 ms, the row
    // before it.
    const std::vector<Case> cases = {
        {"a song without syllables", "silent.mid", "500\n", "", "no syllables"},
        {"a word", "song.mid", "500\nsoon\n", "", "line 2"},
        {"a negative time", "song.mid", "-5\n", "", "line 1"},
        {"an empty line", "song.mid", "500\n\n900\n", "", "line 2"},
        {"no taps", "song.mid", "", "", "no taps"},
        {"taps going back", "song.mid", "900\n800\n", "", "increasing order"},
        {"the same tap twice", "song.mid", "900\n900\n", "", "increasing order"},
        {"a tap before the row before", "song.mid", "600\n", "--from 2", "tap 1"},
    };
    for (const Case& c : cases) {
        write("taps", c.taps);
        // The output song is removed first so the exists check below judges only this case; remove
        // on a missing file just returns false.
        fs::remove(dir / "new.mid");
        EXPECT_EQ(run("retime",
                      path(c.song) + " --taps " + path("taps") + " -o " + path("new.mid") + " " + c.extra),
                  1)
            << c.what;
        EXPECT_FALSE(fs::exists(dir / "new.mid")) << c.what;
        EXPECT_NE(read("err").find(c.says), std::string::npos) << c.what << ": " << read("err");
        EXPECT_EQ(read("out"), "") << c.what;
    }
}

// The last four bytes are cut off the song written by SetUp, so the last track holds fewer bytes
// than its length says.
TEST_F(CliRetime, ADamagedSongIsRefusedUnlessSalvaged) {
    // The last track's length says more bytes than the file holds: its end is missing.
    std::string bytes = read("song.mid");
    bytes.resize(bytes.size() - 4);
    write("damaged.mid", bytes);
    write("taps", "600\n");
    // Plain retime refuses the damaged song with exit code 1 and writes nothing, while the same
    // command with --salvage succeeds and writes the output.
    EXPECT_EQ(run("retime", path("damaged.mid") + " --taps " + path("taps") + " -o " + path("new.mid")), 1);
    EXPECT_FALSE(fs::exists(dir / "new.mid"));
    EXPECT_EQ(run("retime",
                  path("damaged.mid") + " --taps " + path("taps") + " -o " + path("new.mid") + " --salvage"),
              0)
        << read("err");
    EXPECT_TRUE(fs::exists(dir / "new.mid"));
}

// Exit code 2 marks a usage error: no --taps file, --from 0 (syllables are counted from 1, as
// --from 2 above shows) and a --snap value that is not a number.
TEST_F(CliRetime, AWrongCommandLineIsAUsageError) {
    write("taps", "600\n");
    for (const std::string& args :
         {path("song.mid") + " -o " + path("new.mid"),
          path("song.mid") + " --taps " + path("taps") + " -o " + path("new.mid") + " --from 0",
          path("song.mid") + " --taps " + path("taps") + " -o " + path("new.mid") + " --snap x"})
        EXPECT_EQ(run("retime", args), 2) << args;
}

} // namespace
