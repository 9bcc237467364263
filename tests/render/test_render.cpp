// Rendering songs to audio: timing against the tempo map, the tail, the
// normalised level, cancelling, and versilla-cli render end to end.
#include "SongBuilder.h"

#include "core/TMidiFile.h"
#include "player/FluidSynthPort.h"
#include "render/AudioRender.h"
#include "song/TempoList.h"

#include <gtest/gtest.h>
#include <sndfile.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>

namespace fs = std::filesystem;
using namespace versilla;
using workflowtest::songBytes;
using workflowtest::Track;

namespace {

// Empty when no General MIDI SoundFont is found, and every test that synthesizes then skips.
std::string soundFont() { return player::findGeneralMidiSoundFont(); }

// Separate directory under the system temp dir, named by process id and test; it is emptied first,
// so files from an earlier run don't count.
fs::path scratchDir(const std::string& name) {
    const fs::path dir = fs::temp_directory_path() / ("versilla-render-" + std::to_string(::getpid()) + "-" + name);
    fs::remove_all(dir);
    fs::create_directories(dir);
    return dir;
}

// The temporary stream writes the bytes and closes at the end of the statement.
void writeBytes(const fs::path& p, const std::string& bytes) {
    std::ofstream(p, std::ios::binary) << bytes;
}

// Whole file as bytes; a file that can't be opened gives an empty string.
std::string readAll(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

/// 480 ticks per quarter at 120 BPM; a piano note per quarter for two bars,
/// each held 400 ticks, with a lyric on every note; ends at tick 3840 (4 s).
std::string shortSong() {
    Track conductor;
    conductor.bpm(0, 120).timeSignature(0, 4, 2).end(3840);
    Track melody;
    melody.raw(0, std::string("\xC0\x00", 2));
    // Pitches 60 to 67, one per quarter, so each note has its own pitch.
    for (int tick = 0; tick < 3840; tick += 480) {
        melody.noteOn(tick, 1, 60 + tick / 480);
        melody.lyric(tick, "la ");
        melody.noteOff(tick + 400, 1, 60 + tick / 480);
    }
    melody.end(3840);
    return songBytes(1, 480, {conductor, melody});
}

// Format and loudness of an audio file as libsndfile reads it back; peak is the largest absolute
// sample over all channels.
struct ReadBack {
    int rate = 0;
    int channels = 0;
    std::int64_t frames = 0;
    double peak = 0.0;
};

// A file that fails to open gives the zeroed ReadBack, which the callers' checks on rate, channels
// and frames then reject.
ReadBack readAudio(const fs::path& p) {
    ReadBack r;
    SF_INFO info{};
    SNDFILE* sf = sf_open(p.c_str(), SFM_READ, &info);
    if (!sf) return r;
    r.rate = info.samplerate;
    r.channels = info.channels;
    r.frames = info.frames;
    // Room for 4096 frames times the channel count, since sf_readf_float counts whole frames, not
    // samples.
    std::vector<float> buf(4096 * static_cast<std::size_t>(info.channels));
    sf_count_t n;
    while ((n = sf_readf_float(sf, buf.data(), 4096)) > 0)
        for (sf_count_t i = 0; i < n * info.channels; ++i)
            r.peak = std::max(r.peak, static_cast<double>(std::fabs(buf[static_cast<std::size_t>(i)])));
    sf_close(sf);
    return r;
}

/// Frame of the first sample louder than `threshold`; -1 when none.
std::int64_t onset(const render::AudioBuffer& audio, float threshold = 1e-5f) {
    // Scans from frame 0 and checks both channels, so the first sound in either one counts.
    for (std::size_t i = 0; i < audio.frames(); ++i)
        if (std::fabs(audio.left[i]) > threshold || std::fabs(audio.right[i]) > threshold)
            return static_cast<std::int64_t>(i);
    return -1;
}

// Largest absolute sample of both channels in frames from up to to, with to clamped to the buffer
// length; an empty range gives 0.
float peakOf(const render::AudioBuffer& audio, std::size_t from, std::size_t to) {
    float p = 0.0f;
    for (std::size_t i = from; i < std::min(to, audio.frames()); ++i)
        p = std::max({p, std::fabs(audio.left[i]), std::fabs(audio.right[i])});
    return p;
}

// Exit code of the CLI, -1 when it did not exit normally, and what it wrote to standard error.
struct CliRun {
    int code = -1;
    std::string err;
};

// Runs versilla-cli from the build's binary directory through the shell and sends stderr to
// dir/stderr.txt, so tests can search its text. The program path is quoted here; paths inside args
// must already be quoted, which q does.
CliRun runCli(const std::string& args, const fs::path& dir) {
    const fs::path errFile = dir / "stderr.txt";
    const std::string command =
        std::string("'") + VERSILLA_BIN_DIR + "/versilla-cli' " + args + " 2>'" + errFile.string() + "'";
    CliRun r;
    const int status = std::system(command.c_str());
    // std::system returns a wait status. WIFEXITED and WEXITSTATUS turn it into the exit code, and
    // a process ended by a signal gives -1.
    r.code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    r.err = readAll(errFile);
    return r;
}

// Wraps a path in single quotes for the shell command line.
std::string q(const fs::path& p) { return "'" + p.string() + "'"; }

/// Every file in `dir` but the standard-error capture.
std::vector<std::string> filesIn(const fs::path& dir) {
    std::vector<std::string> names;
    for (const auto& e : fs::directory_iterator(dir))
        if (e.path().filename() != "stderr.txt") names.push_back(e.path().filename().string());
    // Sorted so the comparison with an expected list does not depend on directory order.
    std::sort(names.begin(), names.end());
    return names;
}

} // namespace

// ---- timing ------------------------------------------------------------------------

struct TimingCase {
    const char* name;
    // Sample rate to render at.
    int rate;
    int tempoChanges; ///< tempo events every 7 ticks before the note (0: one tempo only)
    // Tick of the only note.
    std::int32_t noteTick;
};

class RenderTiming : public ::testing::TestWithParam<TimingCase> {};

// A single note-on sounds within one 64-sample block of the sample its tick
// falls on by the exact tempo map. The many short tempo entries of the second
// case are each 7291.67 µs long: a schedule built from the rounded
// millisecond times of the tempo list drifts by thousands of samples there.
TEST_P(RenderTiming, ANoteStartsWithinOneBlockOfItsIdealSample) {
    // Skipped rather than failed when there is no SoundFont to synthesize with.
    if (soundFont().empty()) GTEST_SKIP() << "no General MIDI SoundFont installed";
    const TimingCase c = GetParam();
    Track conductor;
    conductor.tempo(0, 500000);
    // Tempo events at ticks 7, 14 and so on, alternating 500000 and 500001 µs per quarter; odd i
    // gives 500000.
    for (int i = 1; i <= c.tempoChanges; ++i) conductor.tempo(i * 7, i % 2 ? 500000 : 500001);
    // Both tracks end 960 ticks after the note, leaving time for it to sound.
    conductor.end(c.noteTick + 960);
    Track notes;
    notes.raw(0, std::string("\xC0\x00", 2));
    notes.noteOn(c.noteTick, 1, 72, 120).noteOff(c.noteTick + 480, 1, 72).end(c.noteTick + 960);
    core::TMidiFile song;
    song.ReadBytes(songBytes(1, 480, {conductor, notes}));
    const song::TempoList tempo = song::buildTempoList(song);

    // The ideal sample, summed here entry by entry in exact arithmetic.
    double us = 0.0;
    std::int32_t tick = 0;
    std::int32_t rate = 500000;
    for (int i = 1; i <= c.tempoChanges; ++i) {
        // Each segment adds its tick count times the µs per tick of the tempo in force, that tempo
        // divided by 480.
        us += (i * 7 - tick) * (rate / 480.0);
        tick = i * 7;
        rate = i % 2 ? 500000 : 500001;
    }
    // For one_tempo_44100: 1000 ticks × 500000/480 µs ≈ 1041666.67 µs, so the ideal sample is
    // 1.04166667 × 44100 ≈ 45937.5.
    us += (c.noteTick - tick) * (rate / 480.0);
    const double ideal = us * c.rate / 1e6;
    // exactMicroseconds must agree with this sum to within a nanosecond.
    EXPECT_NEAR(render::exactMicroseconds(tempo, c.noteTick), us, 1e-3);

    // The schedule turns each event's tick into a frame at c.rate, and synthesize renders it into
    // audio.
    const render::RenderSchedule schedule = render::scheduleSong(song, tempo, c.rate);
    render::AudioBuffer audio;
    ASSERT_EQ(render::synthesize(schedule, soundFont(), audio).status, render::RenderStatus::Done);
    EXPECT_EQ(audio.sampleRate, c.rate);
    const std::int64_t start = onset(audio);
    ASSERT_GE(start, 0) << "the note never sounded";
    // The onset may fall up to 64 samples, one block, on either side of the ideal.
    EXPECT_GE(static_cast<double>(start), ideal - 64.0);
    EXPECT_LT(static_cast<double>(start), ideal + 64.0);
}

INSTANTIATE_TEST_SUITE_P(Cases, RenderTiming,
                         ::testing::Values(TimingCase{"one_tempo_44100", 44100, 0, 1000},
                                           TimingCase{"many_tempi_48000", 48000, 300, 2150}),
                         [](const auto& info) { return std::string(info.param.name); });

// scheduleSong merges both tracks in tick order and leaves out the tempo, lyric and end-of-track
// meta events, which leaves four messages. Sysex bodies are kept together in one string, and each
// message points to its body by offset and size. Frames follow 120 BPM at 48000 Hz: tick 240 is
// 0.25 s, frame 12000; tick 480 is frame 24000; the end at 960 ticks is frame 48000.
TEST(RenderSchedule, KeepsChannelEventsAndSysexInTickOrderAndLeavesMetaEventsOut) {
    Track a;
    a.tempo(0, 500000).raw(0, std::string("\xF0\x05\x7E\x7F\x09\x01\xF7", 7)).noteOn(480, 1, 60).end(960);
    Track b;
    b.raw(0, std::string("\xC1\x05", 2)).noteOn(240, 2, 64).lyric(240, "x").end(960);
    core::TMidiFile song;
    song.ReadBytes(songBytes(1, 480, {a, b}));
    const render::RenderSchedule s = render::scheduleSong(song, song::buildTempoList(song), 48000);
    ASSERT_EQ(s.messages.size(), 4u);
    EXPECT_EQ(s.messages[0].status, 0xF0); // track 0 first at tick 0
    EXPECT_EQ(s.sysex.substr(s.messages[0].sysexOffset, s.messages[0].sysexSize),
              std::string("\xF0\x7E\x7F\x09\x01\xF7", 6));
    EXPECT_EQ(s.messages[1].status, 0xC1);
    EXPECT_EQ(s.messages[2].frame, 12000); // tick 240 at 120 BPM: 0.25 s
    EXPECT_EQ(s.messages[3].frame, 24000);
    EXPECT_EQ(s.endFrame, 48000);
}

// ---- the tail -----------------------------------------------------------------------

// A short note's release ends well before the longest tail, and the audio
// stops where the sound has died away; a note that is never released is cut
// after exactly 3 s, faded out rather than clicking.
TEST(RenderTail, EndsAtSilenceOrAfterThreeSecondsFaded) {
    if (soundFont().empty()) GTEST_SKIP() << "no General MIDI SoundFont installed";
    // The tail is measured in frames of this rate, so 3 s is 3 * rate.
    const int rate = 44100;
    {
        Track t;
        t.raw(0, std::string("\xC0\x0D", 2)).noteOn(0, 1, 72).noteOff(240, 1, 72).end(960); // xylophone
        core::TMidiFile song;
        song.ReadBytes(songBytes(0, 480, {t}));
        const auto schedule = render::scheduleSong(song, song::buildTempoList(song), rate);
        render::AudioBuffer audio;
        ASSERT_EQ(render::synthesize(schedule, soundFont(), audio).status, render::RenderStatus::Done);
        EXPECT_EQ(schedule.endFrame, rate); // tick 960 at 120 BPM
        EXPECT_GE(static_cast<std::int64_t>(audio.frames()), schedule.endFrame);
        // The release must end at least 0.1 s before the 3 s cap, so audio that stops at silence
        // can be told from audio cut off by the cap.
        EXPECT_LT(static_cast<std::int64_t>(audio.frames()), schedule.endFrame + 3 * rate - rate / 10);
        const float songPeak = peakOf(audio, 0, audio.frames());
        // The last 64 frames lie below a thousandth of the peak: the audio stops once the sound
        // has died away.
        EXPECT_LT(peakOf(audio, audio.frames() - 64, audio.frames()), songPeak * 1e-3f);
    }
    {
        Track t;
        t.raw(0, std::string("\xC0\x13", 2)).noteOn(0, 1, 60).end(960); // church organ, never released
        core::TMidiFile song;
        song.ReadBytes(songBytes(0, 480, {t}));
        const auto schedule = render::scheduleSong(song, song::buildTempoList(song), rate);
        render::AudioBuffer audio;
        ASSERT_EQ(render::synthesize(schedule, soundFont(), audio).status, render::RenderStatus::Done);
        // A note that is never released runs to the full cap, exactly endFrame plus 3 s.
        EXPECT_EQ(static_cast<std::int64_t>(audio.frames()), schedule.endFrame + 3 * rate);
        // Level during the last second, leaving out the final 0.1 s, where the held note must
        // still sound above 0.01.
        const float held = peakOf(audio, audio.frames() - rate, audio.frames() - rate / 10);
        EXPECT_GT(held, 0.01f);
        // The final 8 frames lie below a twentieth of that level, which shows the cut is faded
        // rather than abrupt.
        EXPECT_LT(peakOf(audio, audio.frames() - 8, audio.frames()), held / 20);
    }
}

// ---- files, formats, cancel -----------------------------------------------------------

struct FormatCase {
    // Output extension with its dot; extension + 1 skips the dot where a name needs it.
    const char* extension;
    int rate;
    // Major format that libsndfile must report for the written file.
    int sndfileMajor;
};

class RenderFormats : public ::testing::TestWithParam<FormatCase> {};

// versilla-cli render writes each format readable back at the rate asked,
// stereo, as long as the song and its tail, sounding, peaking at -1 dBFS and
// never reaching full scale; --lrc writes the timed lyrics beside it.
TEST_P(RenderFormats, CliWritesAReadableNormalisedFileAndTheLyricsBesideIt) {
    if (soundFont().empty()) GTEST_SKIP() << "no General MIDI SoundFont installed";
    const FormatCase c = GetParam();
    // Directory named after the extension without its dot, so each format runs in its own
    // directory.
    const fs::path dir = scratchDir(std::string("format-") + (c.extension + 1));
    writeBytes(dir / "song.mid", shortSong());
    const fs::path out = dir / (std::string("song") + c.extension);
    // Renders the short song with --lrc, which also writes song.lrc beside the audio.
    const CliRun r = runCli("render " + q(dir / "song.mid") + " -o " + q(out) + " --rate " + std::to_string(c.rate) +
                                " --lrc",
                            dir);
    ASSERT_EQ(r.code, 0) << r.err;
    SF_INFO info{};
    SNDFILE* sf = sf_open(out.c_str(), SFM_READ, &info);
    ASSERT_NE(sf, nullptr);
    // The container type, masked out of the libsndfile format field, must match the extension.
    EXPECT_EQ(info.format & SF_FORMAT_TYPEMASK, c.sndfileMajor);
    sf_close(sf);
    const ReadBack back = readAudio(out);
    EXPECT_EQ(back.rate, c.rate);
    EXPECT_EQ(back.channels, 2);
    const double seconds = static_cast<double>(back.frames) / c.rate;
    // The song lasts 4 s; with the 3 s tail cap the file may run up to 7 s, plus 10 ms of slack.
    EXPECT_GE(seconds, 4.0);
    EXPECT_LE(seconds, 7.0 + 0.01);
    // -1 dBFS is a peak of about 0.891, and the test accepts 0.2 dB either way.
    const double peakDb = 20.0 * std::log10(back.peak);
    EXPECT_NEAR(peakDb, -1.0, 0.2);
    EXPECT_LT(back.peak, 0.999);
    const std::string lrc = readAll(dir / "song.lrc");
    // The first lyric is at 0 s, and the last at tick 3360, which is 7 quarters or 3.5 s at 120
    // BPM, written as LRC time tags.
    EXPECT_NE(lrc.find("[00:00.00]"), std::string::npos) << lrc;
    EXPECT_NE(lrc.find("<00:03.50>la"), std::string::npos) << lrc;
    std::vector<std::string> expected{"song.lrc", "song.mid", std::string("song") + c.extension};
    std::sort(expected.begin(), expected.end());
    // Only the three expected files remain: no temporary or leftover file.
    EXPECT_EQ(filesIn(dir), expected);
    fs::remove_all(dir);
}

INSTANTIATE_TEST_SUITE_P(Formats, RenderFormats,
                         ::testing::Values(FormatCase{".wav", 44100, SF_FORMAT_WAV},
                                           FormatCase{".flac", 48000, SF_FORMAT_FLAC},
                                           FormatCase{".ogg", 44100, SF_FORMAT_OGG}),
                         [](const auto& info) { return std::string(info.param.extension + 1); });

// Cancelling while rendering leaves no file: neither a new one nor a
// temporary one, and a file already there stays as it was.
TEST(RenderCancel, LeavesNoFileAndAnExistingOneUntouched) {
    if (soundFont().empty()) GTEST_SKIP() << "no General MIDI SoundFont installed";
    const fs::path dir = scratchDir("cancel");
    core::TMidiFile song;
    song.ReadBytes(shortSong());
    const auto schedule = render::scheduleSong(song, song::buildTempoList(song), 44100);
    for (const double cancelAt : {0.2, 0.9}) { // while synthesizing, while encoding
        std::atomic<bool> cancel{false};
        bool sawProgress = false;
        // Progress callback that sets the cancel flag once the reported fraction reaches cancelAt.
        const auto progress = [&](double f) {
            sawProgress = true;
            if (f >= cancelAt) cancel = true;
        };
        // First pass: renders to a file that does not exist yet; cancelling must leave the
        // directory empty.
        render::RenderResult r =
            render::renderToFile(schedule, dir / "new.ogg", render::RenderSettings{}, progress, &cancel);
        EXPECT_EQ(r.status, render::RenderStatus::Cancelled) << cancelAt;
        EXPECT_TRUE(sawProgress);
        EXPECT_TRUE(filesIn(dir).empty());

        // Second pass: a placeholder file at the target, whose content must survive the cancelled
        // render.
        writeBytes(dir / "old.wav", "previous");
        // The first pass left the flag set, so it is cleared before rendering again.
        cancel = false;
        r = render::renderToFile(schedule, dir / "old.wav", render::RenderSettings{}, progress, &cancel);
        EXPECT_EQ(r.status, render::RenderStatus::Cancelled);
        EXPECT_EQ(readAll(dir / "old.wav"), "previous");
        EXPECT_EQ(filesIn(dir), std::vector<std::string>{"old.wav"});
        // Removed so the next cancelAt starts from an empty directory.
        fs::remove(dir / "old.wav");
    }
    fs::remove_all(dir);
}

// ---- refusals ---------------------------------------------------------------------------

TEST(RenderCli, RefusesAnUnknownExtensionAWrongRateAndADamagedSongWithoutSalvage) {
    if (soundFont().empty()) GTEST_SKIP() << "no General MIDI SoundFont installed";
    const fs::path dir = scratchDir("refuse");
    writeBytes(dir / "song.mid", shortSong());
    // The last track cut short: a damaged song.
    std::string cut = shortSong();
    cut.resize(cut.size() - 10);
    writeBytes(dir / "cut.mid", cut);

    CliRun r = runCli("render " + q(dir / "song.mid") + " -o " + q(dir / "song.mp3"), dir);
    EXPECT_EQ(r.code, 1);
    EXPECT_NE(r.err.find("unknown audio format '.mp3'"), std::string::npos) << r.err;
    // An output name without an extension is refused too, with code 1.
    r = runCli("render " + q(dir / "song.mid") + " -o " + q(dir / "song"), dir);
    EXPECT_EQ(r.code, 1);
    r = runCli("render " + q(dir / "song.mid") + " -o " + q(dir / "song.wav") + " --rate 22050", dir);
    EXPECT_EQ(r.code, 2);
    r = runCli("render " + q(dir / "song.mid") + " -o " + q(dir / "song.wav") + " --soundfont " +
                   q(dir / "none.sf2"),
               dir);
    EXPECT_EQ(r.code, 1);
    // None of the refused runs leaves an output file.
    EXPECT_EQ(filesIn(dir), (std::vector<std::string>{"cut.mid", "song.mid"}));

    r = runCli("render " + q(dir / "cut.mid") + " -o " + q(dir / "cut.wav") + " --lrc", dir);
    EXPECT_EQ(r.code, 1);
    EXPECT_NE(r.err.find("is damaged"), std::string::npos) << r.err;
    EXPECT_NE(r.err.find("--salvage"), std::string::npos) << r.err;
    // Without --salvage the damaged song produces neither audio nor lyrics, although --lrc was
    // given.
    EXPECT_EQ(filesIn(dir), (std::vector<std::string>{"cut.mid", "song.mid"}));

    r = runCli("render " + q(dir / "cut.mid") + " -o " + q(dir / "cut.wav") + " --salvage", dir);
    EXPECT_EQ(r.code, 0) << r.err;
    // With salvage the song renders from what could be read, and the file has frames.
    EXPECT_GT(readAudio(dir / "cut.wav").frames, 0);
    fs::remove_all(dir);
}
