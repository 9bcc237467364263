// versilla-cli lyrics and write, run as the separate program.
#include "WorkflowFixture.h"

#include <cstdio>
#include <cstdlib>
#include <map>
#include <set>
#include <sstream>

using namespace workflowtest;

namespace {

// Outcome of one CLI run; code stays -1 when the program could not be started or did not exit
// normally.
struct CliRun {
    int code = -1;
    std::string out;
    std::string err;
};

// Runs versilla-cli through the shell, reading stdout from a pipe and sending stderr to a file in
// scratch so both can be checked separately. args is pasted in as it stands, so callers quote
// paths with q().
CliRun runCli(const std::string& args, const fs::path& scratch)
{
    const fs::path errFile = scratch / "stderr.txt";
    std::string command = "'";
    command += VERSILLA_BIN_DIR;
    command += "/versilla-cli' ";
    command += args;
    command += " 2>'";
    command += errFile.string();
    command += "'";
    CliRun r;
    if (FILE* pipe = ::popen(command.c_str(), "r")) {
        char buf[4096];
        std::size_t n;
        while ((n = std::fread(buf, 1, sizeof buf, pipe)) > 0)
            r.out.append(buf, n);
        const int status = ::pclose(pipe);
        // A run ended by a signal has no exit code, so it counts as -1, a value no test expects.
        r.code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }
    r.err = readAll(errFile);
    return r;
}

// Wraps a path in single quotes so the shell passes it as one argument even when it holds blanks.
std::string q(const fs::path& p)
{
    std::string quoted = "'";
    quoted += p.string();
    quoted += "'";
    return quoted;
}

/// 120 BPM, 480 ticks per quarter, 4000 ms long; one note-on per quarter on channel 1.
std::string smallSong()
{
    // Eight quarters of 480 ticks end at 3840. At 120 BPM a quarter lasts 500 ms, so the song is
    // 4000 ms long. Notes 60 to 67 last 400 ticks each, and the one lyric "alt " sits on the third
    // note, at tick 960 or 1000 ms.
    Track conductor;
    conductor.bpm(0, 120).timeSignature(0, 4, 2).end(3840);
    Track melody;
    for (int tick = 0; tick < 3840; tick += 480) {
        melody.noteOn(tick, 1, 60 + tick / 480);
        if (tick == 960)
            melody.lyric(960, "alt ");
        melody.noteOff(tick + 400, 1, 60 + tick / 480);
    }
    melody.end(3840);
    return songBytes(1, 480, {conductor, melody});
}

} // namespace

TEST_F(WorkflowTest, CliWritesRowsAndReadsThemBack)
{
    writeAll(dir / "in.mid", smallSong());
    writeAll(dir / "rows.json", R"({"rows":[{"zeit":500,"text":"Hal\u00a4"},{"zeit":1000,"text":"lo","start":1},)"
                                R"({"zeit":1000,"text":"¶"},{"zeit":1500,"text":"rock¬n·roll","mehrfach":2}]})");
    const CliRun w = runCli("write " + q(dir / "in.mid") + " " + q(dir / "rows.json") + " -o " + q(dir / "out.mid"), dir);
    ASSERT_EQ(w.code, 0) << w.err;

    core::TMidiFile out(core::PlaybackSetup{nullptr, nullptr, false});
    out.ReadBytes(readAll(dir / "out.mid"));
    // Row times are in ms, and 500 ms is 480 ticks here, so 500, 1000 and 1500 land on 480, 960
    // and 1440. "Hal¤" loses its mark and gets no blank, "¶" becomes a "\r" event, and "¬" and "·"
    // become "-" and a blank, followed by a trailing blank.
    EXPECT_EQ(lyricsOf(out, 1), (Lyrics{{480, "Hal"}, {960, "lo"}, {960, "\r"}, {1440, "rock-n roll "}}));

    const CliRun l = runCli("lyrics " + q(dir / "out.mid"), dir);
    ASSERT_EQ(l.code, 0) << l.err;
    // Reading back restores the marks: "lo", written without a blank before the break, comes back
    // as "lo¤". gesticks is the tick each row was written at.
    EXPECT_NE(l.out.find(R"("rows":[{"zeit":500,"strzeit":"0:00:00.500","text":"Hal¤","gesticks":480},)"
                         R"({"zeit":1000,"strzeit":"0:00:01.000","text":"lo¤","gesticks":960},)"
                         R"({"zeit":1000,"strzeit":"0:00:01.000","text":"¶","gesticks":960},)"
                         R"({"zeit":1500,"strzeit":"0:00:01.500","text":"rock¬n·roll","gesticks":1440}]})"),
              std::string::npos)
        << l.out;
    // 500000 microseconds per quarter is 120 BPM, and 4000 ms with end tick 3840 matches
    // smallSong.
    EXPECT_NE(l.out.find(R"("songLengthMs":4000,"endTick":3840,"timeSignature":"4/4","shownBpm":120,)"
                         R"("tempo":[{"tick":0,"ms":0,"tempo":500000,"bpm":120}],"melody":[[0,60,72,false],[480,61,72,true],)"),
              std::string::npos)
        << l.out;
}

TEST_F(WorkflowTest, CliRefusesRowsAndWritesNothing)
{
    writeAll(dir / "in.mid", smallSong());
    // The expected wording depends on whether Messages.dbf was built. Without it, the test looks
    // for the "message N/M" form instead of the text.
    const bool messagesBuilt = fs::exists(fs::path(VERSILLA_DATA_DIR) / "Messages.dbf");
    struct Case {
        std::string rows;
        std::string inError;
    };
    // Each case must fail on its own: a lone no-space mark, a time of 4000 ms that is the song's
    // end and so not inside it, a character reported by its code point, a row without "zeit", and
    // JSON cut off after the first row.
    const Case cases[] = {
        {R"([{"zeit":100,"text":"¤"}])", messagesBuilt ? "The no-space mark alone is not a syllable" : "message 1/44"},
        {R"([{"zeit":4000,"text":"spät"}])", messagesBuilt ? "The time is not inside the song" : "message 1/47"},
        {R"([{"zeit":100,"text":"a→b"}])", "U+2192"},
        {R"([{"text":"ohne Zeit"}])", "\"zeit\" is missing"},
        {R"([{"zeit":1,"text":"x"},)", "expected"},
    };
    for (const Case& c : cases) {
        writeAll(dir / "rows.json", c.rows);
        const CliRun r =
            runCli("write " + q(dir / "in.mid") + " " + q(dir / "rows.json") + " -o " + q(dir / "out.mid"), dir);
        EXPECT_EQ(r.code, 1) << c.rows;
        EXPECT_NE(r.err.find(c.inError), std::string::npos) << c.rows << "\n" << r.err;
        // No case may leave out.mid behind, so every refusal has to come before anything is
        // written.
        EXPECT_FALSE(fs::exists(dir / "out.mid")) << c.rows;
    }
}

TEST_F(WorkflowTest, CliLyricsTellsTheFaultsOfADamagedSongAndExitsZero)
{
    std::string bytes = smallSong();
    bytes.resize(bytes.size() - 10); // the melody track loses its end
    writeAll(dir / "cut.mid", bytes);
    const CliRun r = runCli("lyrics " + q(dir / "cut.mid"), dir);
    EXPECT_EQ(r.code, 0) << r.err;
    // faults counts tracks from 0 while the stderr message counts from 1; both name the melody
    // track at byte 42.
    EXPECT_NE(r.out.find(R"("faults":[{"track":1,"offset":42,)"), std::string::npos) << r.out;
    EXPECT_NE(r.out.find(R"("kind":"chunk-cut-short")"), std::string::npos) << r.out;
    // Despite the damage, the lyric of the cut track is still read and listed.
    EXPECT_NE(r.out.find(R"("rows":[{"zeit":1000,"strzeit":"0:00:01.000","text":"alt")"), std::string::npos) << r.out;
    EXPECT_NE(r.err.find("cut.mid is damaged: track 2, byte 42: the file ends 10 bytes before"), std::string::npos)
        << r.err;

    writeAll(dir / "whole.mid", smallSong());
    const CliRun whole = runCli("lyrics " + q(dir / "whole.mid"), dir);
    EXPECT_NE(whole.out.find(R"("faults":[],"rows":[{"zeit":1000,)"), std::string::npos) << whole.out;
    // An intact song gives an empty fault list and nothing on stderr.
    EXPECT_EQ(whole.err, "");
}

TEST_F(WorkflowTest, CliQuantiseSnapsTheLyricsToTheGrid)
{
    writeAll(dir / "in.mid", smallSong());
    // 490, 1010 and 1500 ms are ticks 470, 970 and 1440 at 120 BPM.
    writeAll(dir / "rows.json", R"([{"zeit":490,"text":"Hal\u00a4"},{"zeit":1010,"text":"lo"},)"
                                R"({"zeit":1500,"text":"x"}])");
    const CliRun w = runCli("write " + q(dir / "in.mid") + " " + q(dir / "rows.json") + " -o " + q(dir / "off.mid"), dir);
    ASSERT_EQ(w.code, 0) << w.err;

    // An eighth is 240 ticks: 470 snaps to 480 and 970 to 960, while 1440 is already on the grid,
    // so two of the three rows move.
    const CliRun r = runCli("quantise " + q(dir / "off.mid") + " --grid achtel -o " + q(dir / "on.mid"), dir);
    ASSERT_EQ(r.code, 0) << r.err;
    EXPECT_EQ(r.out, "{\"rows\":3,\"moved\":2}\n");
    core::TMidiFile out(core::PlaybackSetup{nullptr, nullptr, false});
    out.ReadBytes(readAll(dir / "on.mid"));
    EXPECT_EQ(lyricsOf(out, 1), (Lyrics{{480, "Hal"}, {960, "lo "}, {1440, "x "}}));

    // Quarters: 480 stays, 960 stays, 1440 stays; nothing moves the second time.
    const CliRun again = runCli("quantise " + q(dir / "on.mid") + " --grid quarter -o " + q(dir / "on2.mid"), dir);
    ASSERT_EQ(again.code, 0) << again.err;
    EXPECT_EQ(again.out, "{\"rows\":3,\"moved\":0}\n");
}

TEST_F(WorkflowTest, CliQuantiseRefusesAGridFinerThanTheSongAndWritesNothing)
{
    Track conductor;
    conductor.bpm(0, 120).end(40);
    Track melody;
    melody.noteOn(0, 1, 60).noteOff(1, 1, 60).lyric(3, "la ").end(40);
    // With 3 ticks per quarter, a sixteenth would be three quarters of a tick, so the song has no
    // tick grid for it.
    writeAll(dir / "in.mid", songBytes(1, 3, {conductor, melody}));
    const bool messagesBuilt = fs::exists(fs::path(VERSILLA_DATA_DIR) / "Messages.dbf");

    const CliRun r = runCli("quantise " + q(dir / "in.mid") + " --grid sechzehntel -o " + q(dir / "out.mid"), dir);
    EXPECT_EQ(r.code, 1);
    EXPECT_NE(r.err.find(messagesBuilt ? "Ticks per quarter note: 3" : "message 1/142"), std::string::npos) << r.err;
    EXPECT_FALSE(fs::exists(dir / "out.mid"));

    const CliRun bad = runCli("quantise " + q(dir / "in.mid") + " --grid halbe -o " + q(dir / "out.mid"), dir);
    // The grid "halbe" ends with code 2 rather than the refusal code 1, again without writing.
    EXPECT_EQ(bad.code, 2);
    EXPECT_FALSE(fs::exists(dir / "out.mid"));
}

// The commands that write a song, as the program lists them, each over a song
// whose last track is cut off: without --salvage each refuses and writes
// nothing; with it each writes what could be read. A writing command missing
// from the table below fails the test.
TEST_F(WorkflowTest, EveryCommandThatWritesASongRefusesADamagedOneUnlessSalvageIsGiven)
{
    std::string bytes = smallSong();
    bytes.resize(bytes.size() - 10); // the melody track loses its end
    writeAll(dir / "cut.mid", bytes);
    writeAll(dir / "rows.json", R"([{"zeit":500,"text":"la"}])");
    writeAll(dir / "lyrics.txt", "la la la\r\n");
    writeAll(dir / "taps.txt", "1200\n");
    const std::string in = q(dir / "cut.mid");
    const std::string out = q(dir / "out.mid");
    const std::map<std::string, std::string> commands = {
        {"rewrite", "rewrite " + in + " " + out},
        {"write", "write " + in + " " + q(dir / "rows.json") + " -o " + out},
        {"assign", "assign " + in + " " + q(dir / "lyrics.txt") + " -o " + out},
        {"quantise", "quantise " + in + " --grid viertel -o " + out},
        {"retime", "retime " + in + " --taps " + q(dir / "taps.txt") + " -o " + out},
    };

    // With no arguments the CLI prints its usage to stderr, including one line that lists the
    // commands that write a song.
    const CliRun usage = runCli("", dir);
    const std::string listed = "commands that write a song:";
    const std::size_t at = usage.err.find(listed);
    ASSERT_NE(at, std::string::npos) << usage.err;
    // Takes the rest of that line after the label; if no newline follows, substr clamps the huge
    // length to the end of the text.
    std::istringstream names(usage.err.substr(at + listed.size(), usage.err.find('\n', at) - at - listed.size()));
    std::set<std::string> writing;
    for (std::string name; names >> name;)
        writing.insert(name);
    std::set<std::string> tested;
    for (const auto& [name, line] : commands)
        tested.insert(name);
    // Comparing the listed names with the map keys makes a new writing command fail here until it
    // gets a row.
    EXPECT_EQ(writing, tested);

    for (const auto& [name, line] : commands) {
        // Removed before each command so the existence checks see only what this run wrote.
        fs::remove(dir / "out.mid");
        const CliRun refused = runCli(line, dir);
        EXPECT_EQ(refused.code, 1) << name << "\n" << refused.err;
        EXPECT_FALSE(fs::exists(dir / "out.mid")) << name;
        EXPECT_NE(refused.err.find("versilla-cli " + name + ": " + (dir / "cut.mid").string() +
                                   " is damaged: track 2, byte 42: the file ends 10 bytes before"),
                  std::string::npos)
            << name << "\n" << refused.err;
        EXPECT_NE(refused.err.find("nothing written"), std::string::npos) << name << "\n" << refused.err;

        // With --salvage added, the command must succeed and write the file, and it must still
        // warn that the input is damaged.
        const CliRun salvaged = runCli(line + " --salvage", dir);
        EXPECT_EQ(salvaged.code, 0) << name << "\n" << salvaged.err;
        EXPECT_TRUE(fs::exists(dir / "out.mid")) << name;
        EXPECT_NE(salvaged.err.find("is damaged"), std::string::npos) << name << "\n" << salvaged.err;
    }
}

// A time base in SMPTE frames (or of 0 ticks) gives no time of the song: the
// two commands that read a song without writing it refuse it alike, while a
// damaged song with a time base in ticks is read by both.
TEST_F(WorkflowTest, EventsAndLyricsTreatATimeBaseAlike)
{
    Track melody;
    melody.noteOn(0, 1, 60).noteOff(100, 1, 60).lyric(0, "la ").end(200);
    const bool messagesBuilt = fs::exists(fs::path(VERSILLA_DATA_DIR) / "Messages.dbf");
    struct Case {
        int division;
        int code;
        std::string inError;
    };
    const Case cases[] = {
        {0xE728, 1, messagesBuilt ? "given in SMPTE frames" : "message 1/152"},
        {0, 1, messagesBuilt ? "0 ticks per quarter note" : "message 1/153"},
        {96, 0, ""},
    };
    for (const Case& c : cases) {
        std::string bytes = songBytes(0, c.division, {melody});
        writeAll(dir / "song.mid", bytes);
        // Dropping two bytes cuts the end of the track, so each time base is tried on an intact
        // song and on a damaged one.
        bytes.resize(bytes.size() - 2); // damaged as well: the end of track is cut
        writeAll(dir / "cut.mid", bytes);
        for (const char* file : {"song.mid", "cut.mid"})
            for (const char* command : {"events", "lyrics"}) {
                const CliRun r = runCli(std::string(command) + " " + q(dir / file), dir);
                EXPECT_EQ(r.code, c.code) << command << " " << file << " " << c.division << "\n" << r.err;
                // For division 96 the expected text is empty, and finding an empty string returns
                // 0, so this check always passes there.
                EXPECT_NE(r.err.find(c.inError), std::string::npos) << command << " " << file << "\n" << r.err;
                // Output appears exactly when the command succeeds.
                EXPECT_EQ(r.out.empty(), c.code != 0) << command << " " << file;
            }
    }
}
