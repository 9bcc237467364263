// versilla-cli events: exact output shape, exit codes, and agreement with mido.
#include "SmfBytes.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <sys/wait.h>
#include <unistd.h>

namespace {

using namespace versilla::coretest;

// exitCode stays -1 when the pipe cannot be opened or the shell did not exit normally; out holds
// only what the command wrote to stdout.
struct ShellRun {
    int exitCode = -1;
    std::string out;
};

// Runs the command through the shell and reads its stdout to the end before pclose, which then
// waits for the shell and gives its wait status.
ShellRun runShell(const std::string& command) {
    ShellRun run;
    FILE* pipe = popen(command.c_str(), "r");
    if (!pipe)
        return run;
    std::array<char, 4096> buf{};
    std::size_t n;
    while ((n = std::fread(buf.data(), 1, buf.size(), pipe)) > 0)
        run.out.append(buf.data(), n);
    const int status = pclose(pipe);
    // An end by signal also gives -1, so any check for 0, 1 or 2 fails.
    run.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return run;
}

const std::string kCli = std::string(VERSILLA_BIN_DIR) + "/versilla-cli";

// Binary mode keeps bytes such as CR or 0x00 unchanged. The stream closes and flushes at return,
// before the caller uses the path. A subfolder in name must already exist.
std::filesystem::path writeTemp(const std::string& name, const std::string& bytes) {
    const auto path = std::filesystem::temp_directory_path() / name;
    std::ofstream out(path, std::ios::binary);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    return path;
}

// Each event prints as [tick, status, first data byte, second data byte, hex of the data]. The
// meta name's hex has no length byte, but the sysex data keeps its 02 length byte. The tempo
// 0F4240 is 1000000 us per quarter, giving bpm 60. The second note uses running status after the
// two-byte delta 81 00, which is tick 128. The name is turned into UTF-8 with the tab and quote
// escaped.
TEST(CliEventsTest, PrintsTheSongAsOneJsonObject) {
    // Name: "Grüße" in Windows-1252 with a tab and a quote; events of each kind.
    const std::string name = bytes({'G', 'r', 0xFC, 0xDF, 'e', 0x09, '"'});
    const auto path = writeTemp(
        "versilla_cli_events.mid",
        header(1, 2, 96)
            + track(bytes({0x00, 0xFF, 0x03, 0x07}) + name
                    + bytes({0x00, 0xFF, 0x51, 0x03, 0x0F, 0x42, 0x40, 0x0A, 0xC1, 0x05, 0x00, 0xF0, 0x02, 0x7E, 0xF7}))
            + track(bytes({0x00, 0x90, 0x3C, 0x40, 0x81, 0x00, 0x3C, 0x00}) + kEndOfTrack));
    // The path is single-quoted so the shell passes it as one argument.
    const ShellRun run = runShell(kCli + " events '" + path.string() + "'");
    EXPECT_EQ(run.exitCode, 0);
    // The literal is split after \xC3\x9F so that the following 'e' is not read as part of that
    // hex escape.
    EXPECT_EQ(run.out,
              "{\"format\":1,\"trackCount\":2,\"division\":96,\"bpm\":60,\"faults\":[],\"tracks\":["
              "{\"name\":\"Gr\xC3\xBC\xC3\x9F" "e\\u0009\\\"\",\"events\":["
              "[0,255,3,0,\"4772fcdf65092" "2\"],[0,255,81,0,\"0f4240\"],[10,193,5,0,\"\"],[10,240,0,0,\"027ef7\"]]},"
              "{\"name\":\"\",\"events\":[[0,144,60,64,\"\"],[128,144,60,0,\"\"],[128,255,47,0,\"\"]]}]}\n");
    std::filesystem::remove(path);
}

// A file that cannot be read as a song is an error: exit 1, the reason on
// stderr naming the file, nothing on stdout.
TEST(CliEventsTest, UnreadableFileExitsOneWithItsReason) {
    const auto dir = std::filesystem::temp_directory_path() / "versilla_cli_events_bad";
    // This makes the test folder and, inside it, a directory named like a song file, so the CLI
    // meets a folder where it expects a file.
    std::filesystem::create_directories(dir / "folder.mid");
    const auto junk = writeTemp("versilla_cli_events_bad/junk.mid", "not a song at all");
    const auto empty = writeTemp("versilla_cli_events_bad/empty.mid", "");
    const auto locked = writeTemp("versilla_cli_events_bad/locked.mid", header(0, 1, 96) + track(kEndOfTrack));
    // With no permissions the open fails, except for the superuser, whose case is skipped below.
    std::filesystem::permissions(locked, std::filesystem::perms::none);
    struct Case {
        const char* what;
        std::string path;
        const char* reason;
    } cases[] = {
        {"missing", (dir / "missing.mid").string(), "cannot be opened"},
        {"a folder", (dir / "folder.mid").string(), "folder"},
        {"empty", empty.string(), "empty"},
        {"junk", junk.string(), "not a Standard MIDI File"},
        {"no permission", locked.string(), "cannot be opened"},
    };
    for (const Case& c : cases) {
        if (std::string(c.what) == "no permission" && ::geteuid() == 0)
            continue; // the superuser reads it anyway
        // Redirections apply left to right: stderr goes to the pipe first, then stdout to
        // /dev/null, so only stderr is captured.
        const ShellRun err = runShell(kCli + " events '" + c.path + "' 2>&1 >/dev/null");
        EXPECT_EQ(err.exitCode, 1) << c.what;
        EXPECT_NE(err.out.find(c.path), std::string::npos) << c.what << ": " << err.out;
        EXPECT_NE(err.out.find(c.reason), std::string::npos) << c.what << ": " << err.out;
        // With stderr thrown away, whatever remains is stdout, which must be empty.
        EXPECT_EQ(runShell(kCli + " events '" + c.path + "' 2>/dev/null").out, "") << c.what;
    }
    std::filesystem::permissions(locked, std::filesystem::perms::owner_all);
    std::filesystem::remove_all(dir);
}

// The chunk announces 20 bytes but holds 5, so it ends 20 - 5 = 15 bytes early. It starts at byte
// 14, after the 14-byte header chunk. The incomplete trailing delta 60 is dropped, and with no
// tempo the bpm is 120.
TEST(CliEventsTest, DamagedSongTellsItsFaultsAndExitsZero) {
    // The only track is cut by the end of the file after its first note.
    const auto path = writeTemp("versilla_cli_events_cut.mid",
                                header(0, 1, 96) + chunk("MTrk", 20, bytes({0x00, 0x90, 0x3C, 0x40, 0x60})));
    const std::string file = "'" + path.string() + "'";
    ShellRun run = runShell(kCli + " events " + file + " 2>/dev/null");
    EXPECT_EQ(run.exitCode, 0);
    EXPECT_EQ(run.out, "{\"format\":0,\"trackCount\":1,\"division\":96,\"bpm\":120,\"faults\":["
                       "{\"track\":0,\"offset\":14,\"kind\":\"chunk-cut-short\",\"eventsKept\":1,\"detail\":15,"
                       "\"text\":\"track 1, byte 14: the file ends 15 bytes before the end of the track chunk; 1 event "
                       "kept\"}],\"tracks\":[{\"name\":\"\",\"events\":[[0,144,60,64,\"\"]]}]}\n");
    run = runShell(kCli + " events " + file + " 2>&1 >/dev/null");
    EXPECT_EQ(run.out, "versilla-cli events: " + path.string() +
                           " is damaged: track 1, byte 14: the file ends 15 bytes before the end of the track chunk; "
                           "1 event kept\n");
    std::filesystem::remove(path);
}

// Both a missing file argument and two file arguments exit 2.
TEST(CliEventsTest, WrongCommandLineExitsTwo) {
    EXPECT_EQ(runShell(kCli + " events 2>/dev/null").exitCode, 2);
    EXPECT_EQ(runShell(kCli + " events a.mid b.mid 2>/dev/null").exitCode, 2);
    const ShellRun run = runShell(kCli + " events 2>&1 >/dev/null");
    EXPECT_NE(run.out.find("usage"), std::string::npos);
}

TEST(CliEventsTest, ReadsAllTracksOfTheLargeTrackCountFile) {
    const std::string file = std::string(VERSILLA_CORPUS_DIR) + "/real/shkyrockett/empty-65535-tracks.mid";
    if (!std::filesystem::exists(file))
        GTEST_SKIP() << "corpus file missing";
    // head cuts the output to 60 bytes and its exit code is the one seen, so only the start of the
    // JSON is checked.
    const ShellRun run = runShell(kCli + " events '" + file + "' | head -c 60");
    // rfind at position 0 returning 0 is a starts-with test.
    EXPECT_EQ(run.out.rfind("{\"format\":1,\"trackCount\":65535,\"division\":480,", 0), 0u) << run.out;
}

TEST(CliEventsTest, AgreesWithMidoOnTheCorpus) {
    const std::string script = std::string(VERSILLA_SOURCE_DIR) + "/tests/core/compare_events_with_mido.py";
    // The test is skipped unless python3 can import mido.
    if (runShell("/usr/bin/python3 -c 'import mido' 2>/dev/null").exitCode != 0)
        GTEST_SKIP() << "python3-mido not installed";
    // The script gets the CLI path and the corpus folder. Its stderr is merged so a failure shows
    // in the message.
    const ShellRun run = runShell("/usr/bin/python3 '" + script + "' '" + kCli + "' '" VERSILLA_CORPUS_DIR "' 2>&1");
    EXPECT_EQ(run.exitCode, 0) << run.out;
}

} // namespace
