// The event hook while a song plays: what reaches the port, the clock's tempo,
// the lyric texts handed to the panes, the end of the song. Driven by a manual
// clock and timer: nothing sleeps.
#include "SmfBytes.h"

#include "ManualClock.h"
#include "RecordingPort.h"
#include "core/TMidiFile.h"
#include "player/KaraokePanes.h"
#include "player/PlaybackHook.h"
#include "player/TMidiOutput.h"
#include "song/LyricImport.h"
#include "song/SoftKaraoke.h"
#include "song/TempoList.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <set>
#include <sstream>
#include <thread>

namespace versilla::player {
namespace {

using namespace versilla::coretest;
using testsupport::ManualClock;
using testsupport::ManualTimer;
using testsupport::RecordingPort;

/// Counts what the hook hands to the window.
class CountingSink : public PlaybackSink {
public:
    void showTime(std::int32_t ms) override { lastTime = ms; }
    void advanceCursor() override { ++advances; }
    void showTempo(std::int32_t bpm) override { tempi.push_back(bpm); }
    void showTimeSignature(int n, int d) override { signatures.push_back(std::to_string(n) + "/" + std::to_string(d)); }
    void displayUpdate() override { ++updates; }
    void songEnded() override { ++ended; }
    void sendFailed() override { ++failures; }

    std::int32_t lastTime = -1;
    int advances = 0, updates = 0, ended = 0, failures = 0;
    std::vector<std::int32_t> tempi;
    std::vector<std::string> signatures;
};

class HookedSong : public core::TMidiFile {
public:
    HookedSong(std::shared_ptr<ManualClock> clock, std::shared_ptr<ManualTimer> timer)
        : core::TMidiFile(core::PlaybackSetup{std::move(clock), std::move(timer), false}) {}
    ~HookedSong() override { ShutdownPlayback(); }
    void MidiEvent(const core::TMidiEvent& event) override {
        if (hook) hook->onEvent(*this, event);
    }
    PlaybackHook* hook = nullptr;
};

/// Delta time as a variable-length quantity.
std::string delta(int ticks) {
    std::string out(1, static_cast<char>(ticks & 0x7F));
    while (ticks >>= 7) out.insert(out.begin(), static_cast<char>(0x80 | (ticks & 0x7F)));
    return out;
}

std::string meta(int deltaTicks, int type, const std::string& data) {
    return delta(deltaTicks) + bytes({0xFF, type}) + delta(static_cast<int>(data.size())) + data;
}

class HookTest : public ::testing::Test {
protected:
    void SetUp() override {
        output.selectDevice(0);
        ASSERT_TRUE(output.open());
        song.hook = &hook;
    }
    void load(const std::string& file) { song.ReadBytes(file); }
    /// Play as the window does: catch up to `startTick`/`startMs` with sound off,
    /// then run the clock.
    void play(std::int32_t startTick = 0, std::int32_t startMs = 0, PlayPage page = PlayPage::Karaoke) {
        hook.preparePlay(page);
        hook.setSoundOn(false);
        song.StartPlay();
        song.StopPlay();
        song.PlayUpTo(startTick, startMs);
        song.StopPlay();
        song.ContinuePlay();
        hook.setSoundOn(true);
    }
    /// Moves the clock `ms` forward one millisecond step at a time.
    void run(int ms) {
        for (int i = 0; i < ms; ++i) {
            clock->advance(1);
            timer->fire();
            while (song.ProcessTimerMessage()) {
            }
        }
    }
    std::vector<std::vector<std::uint8_t>> sent() const {
        std::vector<std::vector<std::uint8_t>> out;
        for (const auto& m : port->messages()) out.push_back(m.bytes);
        return out;
    }

    std::shared_ptr<ManualClock> clock = std::make_shared<ManualClock>(1000);
    std::shared_ptr<ManualTimer> timer = std::make_shared<ManualTimer>();
    std::shared_ptr<RecordingPort> port = std::make_shared<RecordingPort>(clock);
    TMidiOutput output{std::make_unique<FixedMidiDevices>(std::vector<MidiDevice>{RecordingPort::asDevice(port, "rec")})};
    CountingSink sink;
    PlaybackHook hook{&output, sink};
    HookedSong song{clock, timer};
};

TEST_F(HookTest, ChannelEventsAndSysexGoOutAsTheDeviceTakesThem) {
    load(header(0, 1, 480) +
         track(bytes({0x00, 0x91, 0x3C, 0x64}) + bytes({0x10, 0x91, 0x3C, 0x00}) +  // note-on velocity 0
               bytes({0x00, 0xF0, 0x04, 0x7E, 0x7F, 0x09, 0xF7}) +              // sysex, 4 bytes counted
               bytes({0x00, 0xF7, 0x01, 0xF8}) +                                // escape: no message
               bytes({0x00, 0xC2, 0x05}) + kEndOfTrack));
    play();
    run(50);
    const std::vector<std::vector<std::uint8_t>> expected = {
        {0x91, 0x3C, 0x64}, {0x81, 0x3C, 0x40}, {0xF0, 0x7E, 0x7F, 0x09, 0xF7}, {0xC2, 0x05}};
    EXPECT_EQ(sent(), expected);
    EXPECT_TRUE(port->messages()[2].isLong);
    EXPECT_EQ(sink.failures, 0);  // the escape event is not a failed send
    EXPECT_EQ(sink.ended, 1);
}

// System common and real-time bytes inside a track are no message of the song:
// a clock, start or reset sent to the device would upset it.
TEST_F(HookTest, SystemMessagesInATrackAreNotSent) {
    load(header(0, 1, 480) +
         track(bytes({0x00, 0x90, 0x3C, 0x64}) + bytes({0x00, 0xF2, 0x10, 0x02}) + bytes({0x00, 0xF8}) +
               bytes({0x00, 0xFA}) + bytes({0x00, 0xF3, 0x05}) + bytes({0x00, 0xF1, 0x21}) + bytes({0x00, 0xF6}) +
               bytes({0x00, 0xFE}) + bytes({0x00, 0xFC}) +
               bytes({0x10, 0x90, 0x3C, 0x00}) + kEndOfTrack));
    ASSERT_EQ(song.GetTrack(0)->EventCount(), 11);
    play();
    run(50);
    const std::vector<std::vector<std::uint8_t>> expected = {{0x90, 0x3C, 0x64}, {0x80, 0x3C, 0x40}};
    EXPECT_EQ(sent(), expected);
    EXPECT_EQ(sink.failures, 0);
    EXPECT_EQ(sink.ended, 1);
}

TEST_F(HookTest, CatchUpFollowsTheSongWithoutSound) {
    // Two notes before the start tick, one after; a tempo change in between.
    load(header(0, 1, 480) + track(bytes({0x00, 0x90, 0x30, 0x64}) + meta(240, 0x51, bytes({0x0F, 0x42, 0x40})) +
                                   bytes({0x00, 0x90, 0x31, 0x64}) + bytes({0x83, 0x60, 0x90, 0x32, 0x64}) +
                                   kEndOfTrack));
    play(480, 500);
    EXPECT_TRUE(port->messages().empty());
    EXPECT_EQ(sink.tempi, (std::vector<std::int32_t>{60}));
    EXPECT_DOUBLE_EQ(song.UsPerTick(), 1000000.0 / 480);
    // The third note (tick 720) is due 240 ticks = 500 ms after the start tick.
    run(499);
    EXPECT_TRUE(port->messages().empty());
    run(4);
    ASSERT_EQ(sent().size(), 1u);
    EXPECT_EQ(sent()[0], (std::vector<std::uint8_t>{0x90, 0x32, 0x64}));
}

TEST_F(HookTest, TempoFollowsTheExactMicrosecondsUnlessAnOffsetIsPending) {
    // 510000 us per quarter is 117.6 BPM; shown rounded as 118.
    const std::string file = header(0, 1, 480) + track(meta(0, 0x51, bytes({0x07, 0xC8, 0x30})) + kEndOfTrack);
    load(file);
    play();
    run(5);
    EXPECT_DOUBLE_EQ(song.UsPerTick(), 510000.0 / 480);
    EXPECT_EQ(sink.tempi.back(), 118);

    hook.setBpmOffset(2);
    load(file);
    play();
    run(5);
    EXPECT_EQ(song.Bpm(), 120);
    EXPECT_DOUBLE_EQ(song.UsPerTick(), 500000.0 / 480);
    EXPECT_EQ(sink.tempi.back(), 120);
}

TEST_F(HookTest, ALateNoteOfANonWholeTempoIsSentOnTime) {
    // 350 quarter notes at 510000 us: the note is due at 178.5 s. A clock run at
    // the rounded 118 BPM would send it about half a second early.
    const int tick = 350 * 480;
    load(header(0, 1, 480) + track(meta(0, 0x51, bytes({0x07, 0xC8, 0x30})) + delta(tick) +
                                   bytes({0x90, 0x40, 0x64}) + kEndOfTrack));
    hook.applyTempo(song, 510000);
    play();
    const std::int64_t idealMs = 350LL * 510;
    run(static_cast<int>(idealMs) - 1);
    EXPECT_TRUE(port->messages().empty());
    run(3);
    ASSERT_EQ(port->messages().size(), 1u);
    const std::int64_t sentAt = port->messages()[0].timeMs - 1000;
    EXPECT_GE(sentAt, idealMs);
    EXPECT_LE(sentAt, idealMs + 2);
}

TEST_F(HookTest, TheClockStartsAtTheSongsFirstTempoEvenWhenTheFirstStepIsLate) {
    // 120 BPM at the start, 30 BPM from tick 960: the reader leaves the last
    // tempo in the clock.
    load(header(0, 1, 480) + track(meta(0, 0x51, bytes({0x07, 0xA1, 0x20})) + delta(480) + bytes({0x90, 0x40, 0x64}) +
                                   meta(480, 0x51, bytes({0x1E, 0x84, 0x80})) + kEndOfTrack));
    ASSERT_DOUBLE_EQ(song.UsPerTick(), 2000000.0 / 480);
    // What Play does before the clock runs.
    hook.applyTempo(song, 500000);
    play();
    // The first step comes 12 ms late.
    clock->advance(12);
    timer->fire();
    while (song.ProcessTimerMessage()) {
    }
    run(486);
    EXPECT_TRUE(port->messages().empty());
    run(4);  // the note is due at 500 ms
    ASSERT_EQ(port->messages().size(), 1u);
    EXPECT_LE(port->messages()[0].timeMs - 1000, 502u);
}

TEST_F(HookTest, TimeSignatureDenominators) {
    // 3/4, 6/8, then an unknown code keeps the 8.
    load(header(0, 1, 480) + track(meta(0, 0x58, bytes({3, 2, 24, 8})) + meta(0, 0x58, bytes({6, 3, 24, 8})) +
                                   meta(0, 0x58, bytes({5, 7, 24, 8})) + meta(0, 0x58, bytes({2})) + kEndOfTrack));
    play(1, 1);
    EXPECT_EQ(sink.signatures, (std::vector<std::string>{"3/4", "6/8", "5/8"}));
}

struct LyricCase {
    std::string text;
    std::vector<std::string> handed;
};

class LyricFilterTest : public ::testing::TestWithParam<LyricCase> {};

TEST_P(LyricFilterTest, OneTextPerPaneEntry) {
    core::TMidiEvent event;
    event.Status = 0xFF;
    event.Data1 = 0x05;
    event.Data = GetParam().text;
    EXPECT_EQ(PlaybackHook::lyricTexts(event), GetParam().handed);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, LyricFilterTest,
    // Each text is the pane's entry for the row, so the highlight ends where the entry does.
    ::testing::Values(LyricCase{"Hal", {"Hal"}}, LyricCase{"lo ", {"lo  "}}, LyricCase{"\r", {" "}},
                      LyricCase{"\n", {" "}},                         // a line feed is a line break too
                      LyricCase{"\rWelt ", {" ", "Welt  "}},          // the line break and the word
                      LyricCase{"\r\nDu", {" ", "Du"}}, LyricCase{"   ", {}}, LyricCase{"", {}},
                      LyricCase{std::string("a\x01", 2), {}}, LyricCase{"Fl\xC3\xBC", {"Fl\xFC"}}));  // UTF-8

TEST_F(HookTest, OnTheWordPageTheFirstLyricAfterPlayDoesNotAdvance) {
    load(header(0, 1, 480) + track(meta(0, 0x05, "A") + meta(10, 0x05, "B") + meta(10, 0x05, "C") + kEndOfTrack));
    play(0, 0, PlayPage::Words);
    run(5);
    EXPECT_EQ(sink.advances, 0);
    run(40);
    EXPECT_EQ(sink.advances, 2);
    EXPECT_EQ(hook.pending().takeAll().texts, (std::vector<std::string>{"A", "B", "C"}));
    // On tab 1 nothing advances; on the staff page no lyric is handed over.
    load(header(0, 1, 480) + track(meta(0, 0x05, "A") + meta(10, 0x05, "B") + kEndOfTrack));
    play(0, 0, PlayPage::Staff);
    run(40);
    EXPECT_EQ(sink.advances, 2);
    EXPECT_TRUE(hook.pending().takeAll().texts.empty());
    EXPECT_EQ(hook.pending().lastEventTick(), 10);
}

TEST_F(HookTest, ManyEventsBeforeTheWindowLooksGiveOneUpdate) {
    load(header(0, 1, 480) + track(meta(0, 0x05, "A") + meta(0, 0x05, "B") + meta(0, 0x05, "C") + kEndOfTrack));
    play();
    run(5);
    EXPECT_EQ(sink.updates, 1);
    EXPECT_TRUE(hook.takeDisplayUpdate());
    EXPECT_FALSE(hook.takeDisplayUpdate());
}

TEST_F(HookTest, TheSongEndsWhenEveryTrackEndedSinceTheLastContinue) {
    // Track 1 ends at tick 0, track 2 at tick 480.
    load(header(1, 2, 480) + track(kEndOfTrack) + track(bytes({0x83, 0x60, 0xFF, 0x2F, 0x00})));
    play();
    run(10);
    EXPECT_EQ(hook.endOfTrackCount(), 1);
    // Stop and Continue: the count starts again, so one more end is not enough.
    song.StopPlay();
    hook.prepareContinue(PlayPage::Karaoke);
    song.ContinuePlay();
    run(600);
    EXPECT_EQ(hook.endOfTrackCount(), 1);
    EXPECT_EQ(sink.ended, 0);

    load(header(1, 2, 480) + track(kEndOfTrack) + track(bytes({0x83, 0x60, 0xFF, 0x2F, 0x00})));
    play();
    run(600);
    EXPECT_EQ(sink.ended, 1);
}

TEST_F(HookTest, AFailedSendIsReportedOnceAndSilencesTheRun) {
    load(header(0, 1, 480) + track(bytes({0x00, 0x90, 0x30, 0x64, 0x00, 0x90, 0x31, 0x64, 0x10, 0x90, 0x32, 0x64}) +
                                   kEndOfTrack));
    output.close();
    play();
    run(50);
    EXPECT_EQ(sink.failures, 1);
    // The next Play reports again.
    load(header(0, 1, 480) + track(bytes({0x00, 0x90, 0x30, 0x64}) + kEndOfTrack));
    play();
    run(5);
    EXPECT_EQ(sink.failures, 2);
}

/// Every corpus song with lyrics (lyric events in the karaoke convention among
/// them): the hook hands over one text per row opening imports, the row's own,
/// so the highlight keeps step with the panes.
TEST(HookCorpus, LyricTextsMatchThePaneEntries) {
    int songsWithLyrics = 0;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(VERSILLA_CORPUS_DIR)) {
        const auto ext = entry.path().extension();
        if (ext != ".mid" && ext != ".kar") continue;
        std::ifstream in(entry.path(), std::ios::binary);
        const std::string file{std::istreambuf_iterator<char>(in), {}};
        auto clock = std::make_shared<ManualClock>();
        HookedSong song(clock, std::make_shared<ManualTimer>());
        song.ReadBytes(file);
        const song::TempoList tempo = song::buildTempoList(song);
        const std::vector<song::ImportRow> imported = song::importSongLyrics(song, tempo, nullptr);
        const std::size_t rows = imported.size();
        if (rows == 0) continue;
        ++songsWithLyrics;
        CountingSink sink;
        PlaybackHook hook(nullptr, sink);
        song.hook = &hook;
        hook.setTextLyrics(PlaybackHook::softKaraokeLyrics(song, tempo)); // as the window does before playing
        hook.preparePlay(PlayPage::Karaoke);
        song.PlayUpTo(0x7FFFFFFF, 0);
        const std::vector<std::string> texts = hook.pending().takeAll().texts;
        ASSERT_EQ(texts.size(), rows) << entry.path();
        for (std::size_t i = 0; i < rows; ++i)
            EXPECT_EQ(texts[i], PlaybackHook::paneEntry(imported[i].text)) << entry.path() << " row " << i;
    }
    EXPECT_GE(songsWithLyrics, 8);
}

/// Soft Karaoke songs: their syllable text events light up the panes as lyric
/// events do, one text per row opening takes into the list, in order.
TEST(HookCorpus, SoftKaraokeSyllablesMatchThePaneEntries) {
    for (const char* name : {"/real/dmidiplayer/twinkle.kar", "/real/jazz-soft/test-karaoke-kar.mid"}) {
        std::ifstream in(std::string(VERSILLA_CORPUS_DIR) + name, std::ios::binary);
        const std::string file{std::istreambuf_iterator<char>(in), {}};
        HookedSong song(std::make_shared<ManualClock>(), std::make_shared<ManualTimer>());
        song.ReadBytes(file);
        const song::TempoList tempo = song::buildTempoList(song);
        const std::optional<song::SoftKaraokeSet> set = song::findSoftKaraoke(song);
        ASSERT_TRUE(set) << name;
        const std::vector<song::ImportRow> rows = song::importSoftKaraoke(song, *set, tempo).rows;
        ASSERT_GT(rows.size(), 20u) << name;

        CountingSink sink;
        PlaybackHook hook(nullptr, sink);
        song.hook = &hook;
        hook.setTextLyrics(PlaybackHook::softKaraokeLyrics(song, tempo));
        hook.preparePlay(PlayPage::Karaoke);
        song.PlayUpTo(0x7FFFFFFF, 0);
        const std::vector<std::string> texts = hook.pending().takeAll().texts;
        ASSERT_EQ(texts.size(), rows.size()) << name;
        for (std::size_t i = 0; i < rows.size(); ++i)
            EXPECT_EQ(texts[i], PlaybackHook::paneEntry(rows[i].text)) << name << " row " << i;
    }

    // A song that holds lyric events plays them, not its text events.
    HookedSong lyricSong(std::make_shared<ManualClock>(), std::make_shared<ManualTimer>());
    std::ifstream in(std::string(VERSILLA_CORPUS_DIR) + "/real/dmidiplayer/Schubert_Standchen.mid", std::ios::binary);
    lyricSong.ReadBytes(std::string{std::istreambuf_iterator<char>(in), {}});
    EXPECT_TRUE(PlaybackHook::softKaraokeLyrics(lyricSong, song::buildTempoList(lyricSong)).empty());
}

} // namespace
} // namespace versilla::player

namespace versilla::player {
namespace {

/// The real clock, timer and playback thread: a corpus song with lyrics plays a
/// few seconds from one minute in. Only what a busy machine cannot break is
/// checked: every channel event of the played stretch leaves exactly once, in
/// tick order, and none before its time. How late events leave is a figure for
/// `versilla-cli play` and the benchmarks, not a bound a test can hold.
class TimedSong : public core::TMidiFile {
public:
    ~TimedSong() override { ShutdownPlayback(); }
    void MidiEvent(const core::TMidiEvent& event) override {
        if (event.Status != 0xFF) {
            std::lock_guard lock(mutex);
            sent.emplace_back(event.Ticks, clock.nowMs());
        }
        if (hook) hook->onEvent(*this, event);
    }
    PlaybackHook* hook = nullptr;
    core::SteadyClock clock;
    std::mutex mutex;
    std::vector<std::pair<std::int32_t, std::uint32_t>> sent;  // tick, counter at sending
};

TEST(RealClockPlayback, EventsLeaveOnTimeByTheTempoChanges) {
    std::ifstream in(std::string(VERSILLA_CORPUS_DIR) + "/real/dmidiplayer/Schubert_Standchen.mid", std::ios::binary);
    const std::string file{std::istreambuf_iterator<char>(in), {}};
    TimedSong song;
    song.ReadBytes(file);
    const song::TempoList tempo = song::buildTempoList(song);
    auto port = std::make_shared<RecordingPort>();
    TMidiOutput output(std::make_unique<FixedMidiDevices>(std::vector<MidiDevice>{RecordingPort::asDevice(port, "rec")}));
    output.selectDevice(0);
    ASSERT_TRUE(output.open());
    CountingSink sink;
    PlaybackHook hook(&output, sink);
    song.hook = &hook;

    const std::int32_t from = 60000;
    const std::int32_t startTick = song::msToTicks(tempo, from);
    hook.preparePlay(PlayPage::Karaoke);
    hook.setSoundOn(false);
    hook.applyTempo(song, static_cast<std::uint32_t>(tempo.front().tempo));
    song.StartPlay();
    song.StopPlay();
    song.PlayUpTo(startTick, from);
    {
        std::lock_guard lock(song.mutex);
        song.sent.clear();  // the catch-up
    }
    song.StopPlay();
    song.ContinuePlay();
    hook.setSoundOn(true);
    const std::uint32_t zero = song.StartTickCount();  // the counter at play time 0
    std::this_thread::sleep_for(std::chrono::seconds(3));
    song.StopPlay();

    std::lock_guard lock(song.mutex);
    ASSERT_GT(song.sent.size(), 10u);
    EXPECT_EQ(port->messages().size(), song.sent.size());
    std::int32_t previous = startTick;
    for (const auto& [tick, counter] : song.sent) {
        EXPECT_GE(tick, previous) << "out of order";
        previous = tick;
        const std::int32_t due = song::ticksToMs(tempo, tick);
        const auto at = static_cast<std::int32_t>(counter - zero);
        // The clock steps in whole milliseconds and the tempo list rounds: 2 ms.
        EXPECT_GE(at, due - 2) << "tick " << tick;
    }
    // Exactly the channel events after the start tick up to the last one sent,
    // each once (the played stretch ends between two clock steps).
    const std::int32_t lastTick = song.sent.back().first;
    std::multiset<std::int32_t> expected;
    for (std::int32_t t = 0; t < song.TrackCount(); ++t) {
        const core::TMidiTrack* track = song.GetTrack(t);
        for (std::int32_t i = 0; i < track->EventCount(); ++i) {
            const core::TMidiEvent* e = track->GetEvent(i);
            if (e->Status != 0xFF && e->Ticks >= startTick && e->Ticks <= lastTick) expected.insert(e->Ticks);
        }
    }
    std::multiset<std::int32_t> got;
    for (const auto& entry : song.sent) got.insert(entry.first);
    EXPECT_EQ(got, expected);
    EXPECT_GE(song.GetPlayMs(), from + 2900);
}

} // namespace
} // namespace versilla::player
