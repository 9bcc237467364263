// versilla-cli play SONG [--from MS] [--until MS] --record OUT.json: plays the
// song in real time through the player's own clock, timer, thread and event
// hook into a recording output, and writes every message sent with its send
// time in microseconds since play start (the moment the play clock stood at
// the start time). "ideal" holds, for each message, the time its event is due
// by the song's tempo changes, on the same scale; a summary of the lateness
// (send time minus due time) goes to standard error.
#include "Command.h"

#include "core/TMidiFile.h"
#include "player/MidiOutBackend.h"
#include "player/PlaybackHook.h"
#include "player/TMidiOutput.h"
#include "song/TempoList.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <condition_variable>
#include <cstdio>
#include <fstream>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

namespace {

using namespace versilla;
using Clock = std::chrono::steady_clock;

// Nanoseconds on steady_clock's own epoch, the same scale as `Clock::time_point`, so a value such
// as `startNs` can be turned back into a time point for the wait deadline.
std::int64_t nowNs() {
    return std::chrono::duration_cast<std::chrono::nanoseconds>(Clock::now().time_since_epoch()).count();
}

// One recorded message: its arrival time from `nowNs()`, the tick of the event being played when
// it was sent, and a copy of its bytes.
struct Sent {
    std::int64_t ns = 0;
    std::int32_t tick = 0;
    std::vector<std::uint8_t> bytes;
};

/// Keeps every message with the steady-clock time it arrived and the tick of
/// the event being played.
class RecordingOutput final : public player::MidiOutBackend {
public:
    // `tick` is the song's counter, which `MidiEvent` sets before each event reaches the hook, so
    // it must outlive every send. The reserve lets a long recording grow without reallocating
    // while the mutex is held.
    explicit RecordingOutput(const std::atomic<std::int32_t>& tick) : m_tick(tick) { m_sent.reserve(1 << 16); }
    bool open() override { return true; }
    void close() override {}
    bool sendShort(const std::uint8_t* bytes, std::size_t count) override { return record(bytes, count); }
    bool sendLong(const std::uint8_t* bytes, std::size_t count) override { return record(bytes, count); }
    // Moves the whole recording out under the lock. `play` calls it only after `StopPlay`, so no
    // send competes with the move.
    std::vector<Sent> take() {
        std::lock_guard lock(m_mutex);
        return std::move(m_sent);
    }

private:
    // The time is taken before locking, so waiting for the mutex does not add to it. It always
    // reports success, so this output never makes a send fail.
    bool record(const std::uint8_t* bytes, std::size_t count) {
        const std::int64_t ns = nowNs();
        std::lock_guard lock(m_mutex);
        m_sent.push_back({ns, m_tick.load(), std::vector<std::uint8_t>(bytes, bytes + count)});
        return true;
    }
    const std::atomic<std::int32_t>& m_tick;
    std::mutex m_mutex;
    std::vector<Sent> m_sent;
};

/// Waits for the end of the song or a failed send.
class EndSink final : public player::PlaybackSink {
public:
    void showTime(std::int32_t) override {}
    void advanceCursor() override {}
    void showTempo(std::int32_t) override {}
    void showTimeSignature(int, int) override {}
    void displayUpdate() override {}
    void songEnded() override { finish(false); }
    void sendFailed() override { finish(true); }
    /// True when the song ended (or a send failed) before `deadline`.
    bool waitUntil(Clock::time_point deadline) {
        std::unique_lock lock(m_mutex);
        // The predicate catches a `finish` that ran before the wait began and ignores spurious
        // wakeups; at the deadline it returns the flag as it stands.
        return m_done.wait_until(lock, deadline, [this] { return m_finished; });
    }
    bool failed() const { return m_failed; }

private:
    // `m_failed` only ever turns on: a `songEnded` after a `sendFailed` keeps the failure. The
    // notify comes after the lock is released.
    void finish(bool failed) {
        {
            std::lock_guard lock(m_mutex);
            m_finished = true;
            m_failed = m_failed || failed;
        }
        m_done.notify_all();
    }
    std::mutex m_mutex;
    std::condition_variable m_done;
    bool m_finished = false;
    bool m_failed = false;
};

class CliSong final : public core::TMidiFile {
public:
    // This runs in the destructor body, so it still finds `hook` and `tick` alive; they are
    // destroyed only afterwards.
    ~CliSong() override { ShutdownPlayback(); }
    // The tick is stored before the hook runs, so every message the hook sends for this event is
    // recorded with this event's tick.
    void MidiEvent(const core::TMidiEvent& event) override {
        tick.store(event.Ticks);
        if (hook) hook->onEvent(*this, event);
    }
    player::PlaybackHook* hook = nullptr;
    std::atomic<std::int32_t> tick{0};
};

/// Exact time of `tick` in microseconds by the tempo list's rates (no rounding
/// of the entries' start times).
class ExactTimes {
public:
    // Each entry's start is the running sum of the previous spans. Example: entries at tick 0 (500
    // µs/tick) and tick 100 (250 µs/tick) give starts {0, 50000}.
    explicit ExactTimes(const song::TempoList& list) : m_list(list) {
        double us = 0.0;
        for (std::size_t i = 0; i < m_list.size(); ++i) {
            if (i > 0) us += (m_list[i].startTick - m_list[i - 1].startTick) * m_list[i - 1].usPerTick;
            m_startUs.push_back(us);
        }
    }
    // A linear scan keeps the last entry starting at or before `tick`. With the example above,
    // `us(140)` = 50000 + 40·250 = 60000. A tick before the first entry extrapolates from entry 0.
    double us(std::int32_t tick) const {
        if (m_list.empty()) return 0.0;
        std::size_t i = 0;
        while (i + 1 < m_list.size() && m_list[i + 1].startTick <= tick) ++i;
        return m_startUs[i] + (tick - m_list[i].startTick) * m_list[i].usPerTick;
    }

private:
    const song::TempoList& m_list;
    std::vector<double> m_startUs;
};

// Accepts only a string that `stol` consumes whole, with a value from 0 to 2^31−1. A non-number or
// an out-of-range value throws inside `stol` and yields false.
bool parseInt(const std::string& text, std::int32_t& value) {
    try {
        std::size_t used = 0;
        const long v = std::stol(text, &used);
        if (used != text.size() || v < 0 || v > 0x7FFFFFFF) return false;
        value = static_cast<std::int32_t>(v);
        return true;
    } catch (...) {
        return false;
    }
}

// Lowercase, space-separated, e.g. {0x90, 0x3C} gives "90 3c".
std::string hexBytes(const std::vector<std::uint8_t>& bytes) {
    static const char hex[] = "0123456789abcdef";
    std::string out;
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        if (i) out += ' ';
        out += hex[bytes[i] >> 4];
        out += hex[bytes[i] & 0xF];
    }
    return out;
}

int play(const std::vector<std::string>& args) {
    std::string songPath, outPath;
    std::int32_t from = 0;
    std::optional<std::int32_t> until;
    // An option given as the last argument has no value, so it falls through to the final branch
    // and is reported as unexpected; so is a second SONG.
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string& a = args[i];
        const bool hasValue = i + 1 < args.size();
        if (a == "--from" && hasValue) {
            if (!parseInt(args[++i], from)) return cli::usageError("play", "--from needs milliseconds");
        } else if (a == "--until" && hasValue) {
            std::int32_t value = 0;
            if (!parseInt(args[++i], value)) return cli::usageError("play", "--until needs milliseconds");
            until = value;
        } else if (a == "--record" && hasValue) {
            outPath = args[++i];
        } else if (!a.empty() && a[0] != '-' && songPath.empty()) {
            songPath = a;
        } else {
            return cli::usageError("play", "unexpected argument '" + a + "'");
        }
    }
    if (songPath.empty()) return cli::usageError("play", "missing SONG");
    if (outPath.empty()) return cli::usageError("play", "missing --record OUT.json");

    CliSong song;
    song.SetFileName(songPath);
    if (!song.ReadFile() || song.TrackCount() == 0) {
        std::fprintf(stderr, "versilla-cli play: cannot read '%s'\n", songPath.c_str());
        return 1;
    }
    const song::TempoList tempoList = song::buildTempoList(song);
    std::int32_t endTick = 0;
    for (std::int32_t t = 0; t < song.TrackCount(); ++t) endTick = std::max(endTick, song.GetTrack(t)->EndTicks);
    const std::int32_t lengthMs = song::ticksToMs(tempoList, endTick);
    // A start exactly at the song's end is accepted and plays nothing.
    if (from > lengthMs) {
        std::fprintf(stderr, "versilla-cli play: --from %d lies beyond the song's end (%d ms)\n", from, lengthMs);
        return 1;
    }

    // `create` hands out this same instance every time, so `take()` sees every message the port
    // sent.
    auto output = std::make_shared<RecordingOutput>(song.tick);
    player::MidiDevice device;
    device.name = "recording";
    device.create = [output] { return output; };
    player::TMidiOutput port(std::make_unique<player::FixedMidiDevices>(std::vector<player::MidiDevice>{device}));
    port.selectDevice(0);
    port.open();
    EndSink sink;
    player::PlaybackHook hook(&port, sink);
    song.hook = &hook;

    // As the window plays: catch up with sound off, then let the clock run.
    const std::int32_t startTick = song::msToTicks(tempoList, from);
    hook.preparePlay(player::PlayPage::Text);
    hook.setSoundOn(false);
    hook.applyTempo(song, static_cast<std::uint32_t>(tempoList.front().tempo));
    song.StartPlay();
    song.StopPlay();
    song.PlayUpTo(startTick, from);
    song.StopPlay();
    song.ContinuePlay();
    hook.setSoundOn(true);
    // Play start on steady_clock: the millisecond at which the play clock stood
    // at `from` (the counter is steady_clock to the nearest millisecond).
    const std::int64_t ns0 = nowNs();
    // Rounds to the nearest ms. The unsigned subtraction makes a wrap of the 32-bit counter cancel
    // out. Example: ns0 = 12,345,600,000 gives ms0 = 12346; with StartTickCount 12000 and from
    // 300, sinceStart = 46 and startNs = 12,300,000,000.
    const std::int64_t ms0 = (ns0 + 500'000) / 1'000'000;
    const auto sinceStart = static_cast<std::int32_t>(static_cast<std::uint32_t>(ms0) -
                                                      (song.StartTickCount() + static_cast<std::uint32_t>(from)));
    const std::int64_t startNs = (ms0 - sinceStart) * 1'000'000;

    const std::int32_t stopAt = until ? std::min(*until, lengthMs) : lengthMs;
    const auto deadline = Clock::time_point(std::chrono::nanoseconds(startNs)) +
                          std::chrono::milliseconds(std::max(0, stopAt - from)) + std::chrono::milliseconds(until ? 0 : 5000);
    const bool ended = sink.waitUntil(deadline);
    // The player is stopped before the hook pointer is cleared, so no event reaches a detached
    // hook.
    song.StopPlay();
    song.hook = nullptr;
    if (!ended && !until) std::fprintf(stderr, "versilla-cli play: the song did not end in time\n");

    std::vector<Sent> sent = output->take();
    const ExactTimes exact(tempoList);
    // Places `from` on the exact time scale: the exact time of `startTick` plus the ms by which
    // `from` exceeds that tick's rounded ms. Due times and send times therefore share one zero.
    const double fromUs = exact.us(startTick) + (from - song::ticksToMs(tempoList, startTick)) * 1000.0;
    std::string out = "{\"from_ms\":" + std::to_string(from) + ",\"events\":[";
    std::string ideal = "],\"ideal\":[";
    std::vector<double> late;
    late.reserve(sent.size());
    for (std::size_t i = 0; i < sent.size(); ++i) {
        const double us = static_cast<double>(sent[i].ns - startNs) / 1000.0;
        const double due = exact.us(sent[i].tick) - fromUs;
        if (i) {
            out += ',';
            ideal += ',';
        }
        out += "[" + std::to_string(static_cast<std::int64_t>(std::llround(us))) + ",\"" + hexBytes(sent[i].bytes) + "\"]";
        ideal += std::to_string(static_cast<std::int64_t>(std::llround(due)));
        late.push_back((us - due) / 1000.0);
    }
    out += ideal + "]}\n";
    // A failed open also leaves the stream failed, so it is reported by the flush check too.
    std::ofstream file(outPath, std::ios::binary | std::ios::trunc);
    file << out;
    if (!file.flush()) {
        std::fprintf(stderr, "versilla-cli play: cannot write '%s'\n", outPath.c_str());
        return 1;
    }
    if (!late.empty()) {
        // Taken before sorting: the lateness of the last message in send order.
        const double last = late.back();
        std::vector<double> sorted = late;
        std::sort(sorted.begin(), sorted.end());
        // Nearest-rank index round(q·(n−1)), clamped. Example: n = 201, q = 0.99 gives 198.5,
        // truncated to 198.
        const auto at = [&](double q) {
            return sorted[std::min(sorted.size() - 1, static_cast<std::size_t>(q * (sorted.size() - 1) + 0.5))];
        };
        std::fprintf(stderr,
                     "versilla-cli play: %zu messages; lateness ms: min %.3f p50 %.3f p99 %.3f max %.3f; last %.3f\n",
                     sorted.size(), sorted.front(), at(0.5), at(0.99), sorted.back(), last);
    }
    // Checked after writing, so the recording exists even when the exit code is 1.
    if (sink.failed()) {
        std::fprintf(stderr, "versilla-cli play: the output refused a message\n");
        return 1;
    }
    return 0;
}

const cli::Command registered("play", "SONG [--from MS] [--until MS] --record OUT.json", play);

} // namespace
