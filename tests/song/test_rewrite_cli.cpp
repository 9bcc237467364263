/*
 * Runs the versilla-cli rewrite command as a child process and checks its exit codes, its stderr
 * text and the files it leaves behind. The RewriteCli fixture gives each test a fresh temporary
 * folder. run builds a shell command that sends stderr to a file in that folder, and slurp and
 * stderrText read results back. Inputs are built byte by byte with the songtest helpers, and
 * outputs are compared byte for byte or parsed again with TMidiFile. The cases cover usage errors
 * (exit 2), read and write failures (exit 1), damaged input that is refused unless --salvage is
 * given, running status, and foreign chunks that are copied through.
 */
#include "SmfBytes.h"

#include "core/TMidiFile.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <sys/wait.h>

using namespace songtest;
namespace fs = std::filesystem;

namespace {

class RewriteCli : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The folder name joins the run's random seed and the test's name, so separate tests never
        // share a folder. Anything left from an earlier run with the same name is removed before
        // the folder is created.
        m_dir = fs::temp_directory_path() /
                ("versilla-rewrite-" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) + "-" +
                 ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(m_dir);
        fs::create_directories(m_dir);
    }
    void TearDown() override { fs::remove_all(m_dir); }

    /// Runs versilla-cli rewrite with `args`; returns the exit code.
    int run(const std::string& args)
    {
        // Each path is wrapped in single quotes so spaces survive the shell. stderr.txt is
        // overwritten by every call, so stderrText only ever shows the latest run.
        const std::string cmd = "'" + std::string(VERSILLA_BIN_DIR) + "/versilla-cli' rewrite " + args + " 2>'" +
                                (m_dir / "stderr.txt").string() + "'";
        const int rc = std::system(cmd.c_str());
        // std::system returns a wait status, not the exit code. A child that did not exit
        // normally, such as one ended by a signal, is reported as -1 so it never matches an
        // expected code.
        return WIFEXITED(rc) ? WEXITSTATUS(rc) : -1;
    }
    std::string stderrText() const { return slurp(m_dir / "stderr.txt"); }
    static std::string slurp(const fs::path& p)
    {
        std::ifstream in(p, std::ios::binary);
        std::ostringstream s;
        s << in.rdbuf();
        return s.str();
    }
    fs::path write(const std::string& name, const std::string& content)
    {
        // The temporary stream is flushed and closed at the end of this statement, so the file is
        // complete before its path is handed back.
        std::ofstream(m_dir / name, std::ios::binary) << content;
        return m_dir / name;
    }
    std::string q(const fs::path& p) const { return "'" + p.string() + "'"; }

    fs::path m_dir;
};

// A song in the writer's own layout: format 1, shortest quantities, every status
// byte present, one name per track.
std::string plainSong()
{
    const std::string t0 = bytes({0x00, 0xFF, 0x03, 0x04, 'S', 'o', 'n', 'g'}) + tempoEvent(0, 500000) +
                           bytes({0x00, 0xFF, 0x58, 0x04, 0x03, 0x02, 0x18, 0x08}) + endOfTrack();
    // Each of the eight notes is a note-on at delta 0 and, 240 ticks later, a note-on with
    // velocity 0 that ends it. Every event spells out its 0x90 status byte, which the
    // running-status test counts on.
    std::string t1 = bytes({0x00, 0xC0, 0x05});
    for (int i = 0; i < 8; ++i)
        t1 += bytes({0x00, 0x90, 0x3C + i, 0x50}) + vlq(240) + bytes({0x90, 0x3C + i, 0x00});
    t1 += bytes({0x00, 0xFF, 0x05, 0x03, 'l', 'a', ' '}) + endOfTrack();
    return header(1, 2, 480) + track(t0) + track(t1);
}

} // namespace

TEST_F(RewriteCli, WrongCommandLineIsExitCodeTwo)
{
    const fs::path in = write("in.mid", plainSong());
    // Four wrong command lines: no arguments, the input alone, three positional words, and an
    // unknown option after both paths.
    for (const std::string& args :
         {std::string(), q(in), q(in) + " a b", q(in) + " " + q(m_dir / "o.mid") + " --fast"}) {
        EXPECT_EQ(run(args), 2) << args;
        EXPECT_NE(stderrText().find("usage: versilla-cli rewrite"), std::string::npos) << args;
    }
    // None of the runs may create the output named in the last case.
    EXPECT_FALSE(fs::exists(m_dir / "o.mid"));
}

TEST_F(RewriteCli, RewritesByteIdenticalAndWithRunningStatus)
{
    const fs::path in = write("in.mid", plainSong());
    // The output already exists with other content, so the rewrite has to replace it completely.
    const fs::path out = write("out.mid", "previous");
    ASSERT_EQ(run(q(in) + " " + q(out)), 0) << stderrText();
    // Without options, a song already in the writer's layout comes back unchanged, byte for byte.
    EXPECT_EQ(slurp(out), plainSong());

    const fs::path rs = m_dir / "rs.mid";
    ASSERT_EQ(run("--running-status " + q(in) + " " + q(rs)), 0) << stderrText();
    const std::string small = slurp(rs);
    // Eight note-offs after their note-ons and seven note-ons after note-offs
    // lose their status byte.
    EXPECT_EQ(small.size(), plainSong().size() - 15);
    // Both files are parsed and track 1 is compared event by event. Dropping status bytes must not
    // change the status, first data byte or tick of any event.
    versilla::core::TMidiFile a, b;
    a.ReadBytes(plainSong());
    b.ReadBytes(small);
    ASSERT_EQ(b.TrackCount(), 2);
    ASSERT_EQ(b.GetTrack(1)->EventCount(), a.GetTrack(1)->EventCount());
    for (int i = 0; i < a.GetTrack(1)->EventCount(); ++i) {
        EXPECT_EQ(b.GetTrack(1)->Events[i].Status, a.GetTrack(1)->Events[i].Status);
        EXPECT_EQ(b.GetTrack(1)->Events[i].Data1, a.GetTrack(1)->Events[i].Data1);
        EXPECT_EQ(b.GetTrack(1)->Events[i].Ticks, a.GetTrack(1)->Events[i].Ticks);
    }
}

TEST_F(RewriteCli, FailuresAreExitCodeOneAndLeaveOutAlone)
{
    const fs::path out = write("out.mid", "keep me");
    // Every case must end with exit 1 and a message prefixed with the command name. The first
    // three fail while reading the input; the last fails while writing into a folder that does not
    // exist.
    struct Case {
        const char* what;
        std::string in;
        fs::path out;
    } cases[] = {
        {"missing input", (m_dir / "missing.mid").string(), out},
        {"not a MIDI file", write("text.mid", "just some text, no chunks").string(), out},
        {"empty input", write("empty.mid", "").string(), out},
        {"output folder missing", write("in.mid", plainSong()).string(), m_dir / "no" / "out.mid"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(run(q(c.in) + " " + q(c.out)), 1) << c.what;
        EXPECT_NE(stderrText().find("versilla-cli rewrite: "), std::string::npos) << c.what;
    }
    // The existing out.mid, the target of the first three cases, still holds its old bytes.
    EXPECT_EQ(slurp(out), "keep me");
    // The failed write into no/out.mid must not create the missing folder.
    EXPECT_FALSE(fs::exists(m_dir / "no"));
}

namespace {

// A file read with faults is not rewritten unless asked: the copy would lose,
// without a word, what could not be read. With --salvage it is written.
TEST_F(RewriteCli, DamagedInputIsRefusedUnlessSalvaged)
{
    const std::string note = bytes({0x00, 0x90, 0x3C, 0x40});
    const std::string lyric = bytes({0x00, 0xFF, 0x05, 0x02, 'l', 'a'});
    const std::string good = note + lyric + endOfTrack();
    // In the first case the second track keeps its 8-byte chunk head, one whole copy of good and 3
    // bytes of the next. Its length field still counts the full two copies, so the file ends
    // inside an event. The vendor chunk announces 20 bytes but holds 3, and the delta-time case
    // spells its value with five bytes.
    struct Case {
        const char* what;
        std::string file;
        const char* told;
        bool faultStays = false; // the salvaged copy keeps the event or header that is at fault
    } cases[] = {
        {"last track cut by the end of the file",
         header(1, 2, 480) + track(good) + track(good + good).substr(0, 8 + good.size() + 3), "file ends"},
        {"more track chunks than announced", header(1, 1, 480) + track(good) + track(good), "track chunk follows"},
        {"lyric after the end of its track", header(0, 1, 480) + track(note + endOfTrack() + lyric), "not read"},
        {"five-byte delta time",
         header(0, 1, 480) + track(note + bytes({0x80, 0x80, 0x80, 0x80, 0x01, 0x3C, 0x00}) + endOfTrack()),
         "5 bytes"},
        {"tempo of zero", header(0, 1, 480) + track(tempoEvent(0, 0) + good), "tempo of 0", true},
        {"SMPTE time base", header(0, 1, 0xE728) + track(good), "SMPTE", true},
        {"vendor chunk cut by the end of the file", header(1, 1, 480) + track(good) + "XYZW" + be32(20) + "abc",
         "chunk that holds no track; the chunk is left out"},
        {"a system message in a track",
         header(0, 1, 480) + track(note + bytes({0x00, 0xF2, 0x10, 0x02}) + lyric + endOfTrack()),
         "system message 0xF2", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const fs::path in = write("damaged.mid", c.file);
        const fs::path out = m_dir / "out.mid";
        // Each salvage run writes out.mid, so it is removed first; otherwise the refusal check
        // would see the previous case's file.
        fs::remove(out);
        // Without --salvage the command refuses: exit 1, no output file, and a message that names
        // the input, the fault and the option that would allow the write.
        EXPECT_EQ(run(q(in) + " " + q(out)), 1);
        EXPECT_FALSE(fs::exists(out));
        const std::string err = stderrText();
        EXPECT_NE(err.find(in.string() + " is damaged: "), std::string::npos) << err;
        EXPECT_NE(err.find(c.told), std::string::npos) << err;
        EXPECT_NE(err.find("--salvage"), std::string::npos) << err;

        // The same input with --salvage after the two paths is written and ends with exit 0.
        EXPECT_EQ(run(q(in) + " " + q(out) + " --salvage"), 0) << stderrText();
        ASSERT_TRUE(fs::exists(out));
        // What was written reads back without a fault, or with just the one kept.
        versilla::core::TMidiFile back;
        back.ReadBytes(slurp(out));
        // Three cases keep their fault in the copy: the zero tempo, the SMPTE time base and the
        // system message. The others must read back with no fault at all.
        EXPECT_EQ(back.Faults().size(), c.faultStays ? 1u : 0u);
        EXPECT_GE(back.TrackCount(), 1);
    }
}

TEST_F(RewriteCli, CorpusFileMissingAByteIsRefused)
{
    const fs::path in = fs::path(VERSILLA_CORPUS_DIR) / "real" / "jazz-soft" / "test-corrupt-file-missing-byte.mid";
    // The test fails, rather than passing quietly, when the corpus file is not there.
    ASSERT_TRUE(fs::exists(in));
    EXPECT_EQ(run(q(in) + " " + q(m_dir / "out.mid")), 1);
    EXPECT_FALSE(fs::exists(m_dir / "out.mid"));
    EXPECT_NE(stderrText().find("is damaged"), std::string::npos) << stderrText();
}

} // namespace

// Chunks other than the header and the tracks (a vendor's data) are copied
// through where they stood: between the header and the first track, between
// tracks, after the last one.
TEST_F(RewriteCli, ForeignChunksAreCopiedThroughInPlace)
{
    const std::string song = plainSong();
    // The first 14 bytes are the header chunk: a 4-byte id, a 4-byte length and six data bytes.
    const std::string head = song.substr(0, 14);
    // The two track chunks of the plain song.
    const std::size_t second = song.find("MTrk", 22);
    const std::string track0 = song.substr(14, second - 14);
    const std::string track1 = song.substr(second);
    // The three foreign chunks take 13, 11 and 8 bytes, each counting its 8-byte id and length.
    const std::string junk = "Junk" + be32(5) + "hello";
    const std::string vendor = "XYZW" + be32(3) + bytes({0x00, 0xFF, 0x7F});
    const std::string tail = "Tail" + be32(0);
    const std::string file = head + junk + track0 + vendor + track1 + tail;

    const fs::path in = write("in.mid", file);
    const fs::path out = m_dir / "out.mid";
    ASSERT_EQ(run(q(in) + " " + q(out)), 0) << stderrText();
    // Foreign chunks stay where they stood, so the output equals the input, and nothing is printed
    // on stderr.
    EXPECT_EQ(slurp(out), file);
    EXPECT_EQ(stderrText(), "");

    versilla::core::TMidiFile read;
    read.ReadBytes(file);
    using Chunk = versilla::core::TMidiFile::ForeignChunk;
    // The junk chunk sits at offset 14 with 13 bytes. The vendor chunk follows the header, the
    // junk and track 0, with 11 bytes. The empty tail is the file's last 8 bytes. The third values
    // here are 0, 1 and 2.
    EXPECT_EQ(read.ForeignChunks(), (std::vector<Chunk>{{14, 13, 0}, {14 + 13 + track0.size(), 11, 1},
                                                         {file.size() - 8, 8, 2}}));
    EXPECT_TRUE(read.Faults().empty());

    // The corpus file with a "Junk" chunk before its only track.
    const fs::path corpus = fs::path(VERSILLA_CORPUS_DIR) / "real/jazz-soft/test-non-midi-track.mid";
    ASSERT_EQ(run(q(corpus) + " " + q(out)), 0) << stderrText();
    const std::string written = slurp(out);
    ASSERT_NE(written.find("Junk"), std::string::npos);
    EXPECT_LT(written.find("Junk"), written.find("MTrk"));
    // The 35 bytes from the Junk id onward must equal the input's bytes from its own Junk id.
    EXPECT_EQ(written.substr(written.find("Junk"), 35), slurp(corpus).substr(slurp(corpus).find("Junk"), 35));
}
