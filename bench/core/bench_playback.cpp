// Playback lateness through the real clock: a song made in memory plays through
// the player's own clock, thread and event hook into a recording output port,
// while a bare sleep_until loop runs in the same process at the same time (the
// floor this machine allows for a sleeping thread). Both are reported as
// lateness in ms (send time minus due time): p50, p99, max and min (negative:
// early), and the median of the first and of the last minute (drift).
//
// The song: 480 ticks per quarter note, tempo changes every 30 s (100-160 BPM),
// two tracks with a note about every 25 ms at irregular ticks.
// "late" is measured against the exact tempo map (the event's tick); "late_rule"
// against the moment the clock step sends it by its rule (half a tick later,
// when the position rounds above the tick).
//
//   bench_playback [--minutes N]   the song's length (default 10)
#include "common/LargeSong.h"
#include "core/PlayClock.h"
#include "core/TMidiFile.h"
#include "player/MidiOutBackend.h"
#include "player/PlaybackHook.h"
#include "player/TMidiOutput.h"
#include "song/TempoList.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#if defined(__linux__)
#include <sys/prctl.h>
#endif

namespace {

using namespace versilla;
using Clock = std::chrono::steady_clock;
using versilla::bench::chunk;
using versilla::bench::putMeta;
using versilla::bench::putQuantity;

int g_minutes = 10;

std::int64_t nowNs() {
    return std::chrono::duration_cast<std::chrono::nanoseconds>(Clock::now().time_since_epoch()).count();
}

constexpr int kDivision = 480;

std::string tempoBytes(std::uint32_t usPerQuarter) {
    return {static_cast<char>(usPerQuarter >> 16), static_cast<char>((usPerQuarter >> 8) & 0xFF),
            static_cast<char>(usPerQuarter & 0xFF)};
}

/// The song and its exact time per tick.
struct TimedSong {
    std::string bytes;
};

TimedSong makeSong(int minutes) {
    versilla::bench::Lcg rng{20261213u};
    // Conductor: a tempo change every 30 s of play.
    std::string conductor;
    std::int64_t tick = 0;
    const int changes = minutes * 2;
    std::vector<std::pair<std::int64_t, std::uint32_t>> tempos;
    for (int i = 0; i < changes; ++i) {
        const std::uint32_t bpm = 100 + rng.next(61);
        const std::uint32_t us = 60000000u / bpm;
        const std::int64_t ticks = static_cast<std::int64_t>(30'000'000.0 * kDivision / us);
        putMeta(conductor, static_cast<std::uint32_t>(i == 0 ? 0 : tempos.back().first), 0x51, tempoBytes(us));
        tempos.emplace_back(ticks, us);
        tick += ticks;
    }
    putMeta(conductor, static_cast<std::uint32_t>(tempos.back().first), 0x2F, "");
    const std::int64_t endTick = tick;
    std::string file = chunk("MThd", std::string("\0\1\0\3", 4) + std::string(1, static_cast<char>(kDivision >> 8)) +
                                         std::string(1, static_cast<char>(kDivision & 0xFF)));
    file += chunk("MTrk", conductor);
    for (int t = 0; t < 2; ++t) {
        std::string track;
        std::int64_t at = 0;
        while (at < endTick - 64) {
            const std::uint32_t step = 4 + rng.next(40);  // 4-43 ticks, about 5-45 ms
            const int note = 48 + static_cast<int>(rng.next(24));
            putQuantity(track, step);
            track += static_cast<char>(0x90 | t);
            track += static_cast<char>(note);
            track += static_cast<char>(80);
            putQuantity(track, 2);
            track += static_cast<char>(0x80 | t);
            track += static_cast<char>(note);
            track += static_cast<char>(0);
            at += step + 2;
        }
        putMeta(track, static_cast<std::uint32_t>(endTick - at), 0x2F, "");
        file += chunk("MTrk", track);
    }
    return {file};
}

struct Sent {
    std::int64_t ns;
    std::int32_t tick;
};

/// Notes the time every message arrives and the tick of the event being played.
class RecordingOutput final : public player::MidiOutBackend {
public:
    explicit RecordingOutput(const std::atomic<std::int32_t>& tick) : m_tick(tick) { m_sent.reserve(1 << 16); }
    bool open() override { return true; }
    void close() override {}
    bool sendShort(const std::uint8_t*, std::size_t) override { return record(); }
    bool sendLong(const std::uint8_t*, std::size_t) override { return record(); }
    std::vector<Sent> take() {
        std::lock_guard lock(m_mutex);
        return std::move(m_sent);
    }

private:
    bool record() {
        const std::int64_t ns = nowNs();
        std::lock_guard lock(m_mutex);
        m_sent.push_back({ns, m_tick.load()});
        return true;
    }
    const std::atomic<std::int32_t>& m_tick;
    std::mutex m_mutex;
    std::vector<Sent> m_sent;
};

class EndSink final : public player::PlaybackSink {
public:
    void showTime(std::int32_t) override {}
    void advanceCursor() override {}
    void showTempo(std::int32_t) override {}
    void showTimeSignature(int, int) override {}
    void displayUpdate() override {}
    void songEnded() override { finish(); }
    void sendFailed() override { finish(); }
    void wait(Clock::time_point deadline) {
        std::unique_lock lock(m_mutex);
        m_done.wait_until(lock, deadline, [this] { return m_finished; });
    }

private:
    void finish() {
        {
            std::lock_guard lock(m_mutex);
            m_finished = true;
        }
        m_done.notify_all();
    }
    std::mutex m_mutex;
    std::condition_variable m_done;
    bool m_finished = false;
};

class PlayingSong final : public core::TMidiFile {
public:
    ~PlayingSong() override { ShutdownPlayback(); }
    void MidiEvent(const core::TMidiEvent& event) override {
        tick.store(event.Ticks);
        if (hook)
            hook->onEvent(*this, event);
    }
    player::PlaybackHook* hook = nullptr;
    std::atomic<std::int32_t> tick{0};
};

/// Exact time of a tick in µs by the tempo list's rates.
double exactUs(const song::TempoList& list, std::vector<double>& startUs, double tick) {
    if (startUs.empty()) {
        double us = 0.0;
        for (std::size_t i = 0; i < list.size(); ++i) {
            if (i > 0)
                us += (list[i].startTick - list[i - 1].startTick) * list[i - 1].usPerTick;
            startUs.push_back(us);
        }
    }
    std::size_t i = static_cast<std::size_t>(
        std::upper_bound(list.begin(), list.end(), tick, [](double t, const song::TempoEntry& e) { return t < e.startTick; }) -
        list.begin());
    i = i == 0 ? 0 : i - 1;
    return startUs[i] + (tick - list[i].startTick) * list[i].usPerTick;
}

struct Figures {
    double p50 = 0, p99 = 0, max = 0, min = 0, firstMinute = 0, lastMinute = 0;
};

/// `late` in ms, with the due time in ms of each entry (for the drift figures).
Figures figures(std::vector<std::pair<double, double>> dueAndLate) {
    Figures f;
    if (dueAndLate.empty())
        return f;
    const double end = dueAndLate.back().first;
    std::vector<double> all, first, last;
    for (const auto& [due, late] : dueAndLate) {
        all.push_back(late);
        if (due < 60'000.0)
            first.push_back(late);
        if (due > end - 60'000.0)
            last.push_back(late);
    }
    const auto at = [](std::vector<double>& v, double q) {
        std::sort(v.begin(), v.end());
        return v.empty() ? 0.0 : v[std::min(v.size() - 1, static_cast<std::size_t>(q * (v.size() - 1) + 0.5))];
    };
    f.p50 = at(all, 0.5);
    f.p99 = at(all, 0.99);
    f.max = all.back();
    f.min = all.front();
    f.firstMinute = at(first, 0.5);
    f.lastMinute = at(last, 0.5);
    return f;
}

/// The floor: a thread with the player's own settings sleeps until each of a
/// series of times (the same irregular spacing as the notes) and notes how late
/// it woke.
void bareLoop(std::int64_t startNs, std::int64_t lengthNs, std::vector<std::pair<double, double>>& out) {
#if defined(__linux__)
    prctl(PR_SET_TIMERSLACK, 1UL, 0UL, 0UL, 0UL);
#endif
    core::requestTimelyScheduling();
    versilla::bench::Lcg rng{777u};
    std::int64_t due = startNs;
    for (;;) {
        due += 2'000'000 + static_cast<std::int64_t>(rng.next(20'000'000));  // 2-22 ms, odd phases
        if (due - startNs > lengthNs)
            break;
        std::this_thread::sleep_until(Clock::time_point(std::chrono::nanoseconds(due)));
        const std::int64_t woke = nowNs();
        out.emplace_back(static_cast<double>(due - startNs) / 1e6, static_cast<double>(woke - due) / 1e6);
    }
}

void BM_PlaybackLateness(benchmark::State& state) {
    const TimedSong made = makeSong(g_minutes);
    for (auto _ : state) {
        PlayingSong song;
        song.ReadBytes(made.bytes);
        const song::TempoList tempoList = song::buildTempoList(song);
        std::int32_t endTick = 0;
        for (std::int32_t t = 0; t < song.TrackCount(); ++t)
            endTick = std::max(endTick, song.GetTrack(t)->EndTicks);
        const std::int32_t lengthMs = song::ticksToMs(tempoList, endTick);

        auto output = std::make_shared<RecordingOutput>(song.tick);
        player::MidiDevice device;
        device.name = "recording";
        device.create = [output] { return output; };
        player::TMidiOutput port(
            std::make_unique<player::FixedMidiDevices>(std::vector<player::MidiDevice>{device}));
        port.selectDevice(0);
        port.open();
        EndSink sink;
        player::PlaybackHook hook(&port, sink);
        song.hook = &hook;

        hook.preparePlay(player::PlayPage::Text);
        hook.applyTempo(song, static_cast<std::uint32_t>(tempoList.front().tempo));
        std::vector<std::pair<double, double>> bare;
        song.StartPlay();
        // Play time 0: the counter value StartTickCount, on steady_clock.
        const std::int64_t ms0 = (nowNs() + 500'000) / 1'000'000;
        const auto sinceStart =
            static_cast<std::int32_t>(static_cast<std::uint32_t>(ms0) - song.StartTickCount());
        const std::int64_t startNs = (ms0 - sinceStart) * 1'000'000;
        std::thread floor(bareLoop, nowNs(), static_cast<std::int64_t>(lengthMs) * 1'000'000, std::ref(bare));
        sink.wait(Clock::now() + std::chrono::milliseconds(lengthMs + 5000));
        song.StopPlay();
        floor.join();
        song.hook = nullptr;

        std::vector<double> startUs;
        std::vector<std::pair<double, double>> late, lateRule;
        for (const Sent& s : output->take()) {
            const double us = static_cast<double>(s.ns - startNs) / 1000.0;
            const double due = exactUs(tempoList, startUs, s.tick);
            const double dueRule = exactUs(tempoList, startUs, s.tick + 0.5);
            late.emplace_back(due / 1000.0, (us - due) / 1000.0);
            lateRule.emplace_back(due / 1000.0, (us - dueRule) / 1000.0);
        }
        const Figures player = figures(late);
        const Figures rule = figures(lateRule);
        const Figures floorFigures = figures(bare);
        state.counters["messages"] = static_cast<double>(late.size());
        state.counters["late_p50"] = player.p50;
        state.counters["late_p99"] = player.p99;
        state.counters["late_max"] = player.max;
        state.counters["late_min"] = player.min;
        state.counters["late_1st_min_p50"] = player.firstMinute;
        state.counters["late_last_min_p50"] = player.lastMinute;
        state.counters["rule_p50"] = rule.p50;
        state.counters["rule_p99"] = rule.p99;
        state.counters["rule_max"] = rule.max;
        state.counters["rule_min"] = rule.min;
        state.counters["sleep_p50"] = floorFigures.p50;
        state.counters["sleep_p99"] = floorFigures.p99;
        state.counters["sleep_max"] = floorFigures.max;
        state.counters["sleep_min"] = floorFigures.min;
        state.counters["sleeps"] = static_cast<double>(bare.size());
    }
}
BENCHMARK(BM_PlaybackLateness)->Iterations(1)->Unit(benchmark::kSecond);

} // namespace

int main(int argc, char** argv) {
    std::vector<char*> rest;
    for (int i = 0; i < argc; ++i) {
        if (std::strcmp(argv[i], "--minutes") == 0 && i + 1 < argc)
            g_minutes = std::max(1, std::atoi(argv[++i]));
        else
            rest.push_back(argv[i]);
    }
    int count = static_cast<int>(rest.size());
    benchmark::Initialize(&count, rest.data());
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
