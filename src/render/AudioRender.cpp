/*
 * Turns a song into an audio file offline. scheduleSong flattens the channel and system-exclusive
 * events of all tracks into one list ordered by tick, each stamped with the sample frame its exact
 * tempo-list time falls on. synthesize feeds that list to the built-in synthesizer, which has no
 * audio device, rendering up to each message's frame and then a tail until the sound dies away.
 * normalise scales the buffer to a peak level, and encode writes it through libsndfile into a
 * string in memory. renderToFile chains these, splits one progress range between synthesis and
 * encoding, and stops at the first stage that does not return Done.
 */
#include "render/AudioRender.h"

#include "core/TMidiFile.h"
#include "player/FluidSynthPort.h"
#include "song/SongWriter.h"

#include <sndfile.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstring>

namespace versilla::render {

namespace {

// A null pointer means the work can never be cancelled.
bool cancelled(const std::atomic<bool>* cancel) { return cancel && cancel->load(std::memory_order_relaxed); }

/// Hands on the share done, only when it moved by a thousandth (a bar or a
/// dialog needs no more, and a terminal no more writes).
class ProgressSteps {
public:
    // Maps a stage's own share in 0..1 onto from..to of the caller's range. The function is held
    // by reference, so it must outlive this object.
    ProgressSteps(const ProgressFn& fn, double from, double to) : m_fn(fn), m_from(from), m_to(to) {}
    void operator()(double part) {
        if (!m_fn) return;
        // Example: with from 0 and to 1, part 0.4567 gives step 456, reported as 0.456; a later
        // part of 0.4569 gives 456 again and is dropped. The starting m_last of -1 makes the first
        // call always report.
        const int step = static_cast<int>(std::clamp(m_from + part * (m_to - m_from), 0.0, 1.0) * 1000.0);
        if (step == m_last) return;
        m_last = step;
        m_fn(step / 1000.0);
    }

private:
    const ProgressFn& m_fn;
    double m_from;
    double m_to;
    int m_last = -1;
};

/// Where each tempo entry starts in exact microseconds; the first entry's rate
/// holds from tick 0, as the player runs before the first tempo event.
std::vector<double> entryStarts(const song::TempoList& list) {
    std::vector<double> starts;
    starts.reserve(list.size());
    // Ticks before the first entry run at the first entry's rate, and a negative start is clamped
    // to tick 0. Example: a first entry at tick 96 with 500 us per tick starts at 48000 us.
    double us = list.empty() ? 0.0 : std::max(0, list.front().startTick) * list.front().usPerTick;
    for (std::size_t i = 0; i < list.size(); ++i) {
        // Each later entry starts where the one before ends. Example: entries at tick 0 (500 us
        // per tick) and tick 960 give the second a start of 480000 us. This needs the list sorted
        // by startTick.
        if (i > 0) us += static_cast<double>(list[i].startTick - list[i - 1].startTick) * list[i - 1].usPerTick;
        starts.push_back(us);
    }
    return starts;
}

double microsecondsAt(const song::TempoList& list, const std::vector<double>& starts, std::int32_t tick) {
    // With an empty list, every tick maps to 0 us.
    if (list.empty()) return 0.0;
    // The last entry starting at or before the tick; before the first, the first.
    auto it = std::upper_bound(list.begin(), list.end(), tick,
                               [](std::int32_t t, const song::TempoEntry& e) { return t < e.startTick; });
    // upper_bound needs the entries sorted by startTick. A tick before the first entry uses entry
    // 0 with a negative tick difference: with the first entry at tick 96 and 500 us per tick, tick
    // 0 gives 48000 - 48000 = 0.
    const std::size_t i = it == list.begin() ? 0 : static_cast<std::size_t>(it - list.begin()) - 1;
    return starts[i] + static_cast<double>(tick - list[i].startTick) * list[i].usPerTick;
}

std::int64_t frameAt(double us, int sampleRate) {
    // Rounds to the nearest frame and never goes below frame 0. Example: 480000 us at 44100 Hz
    // gives frame 21168.
    return std::max<std::int64_t>(0, std::llround(us * sampleRate / 1e6));
}

// ---- libsndfile into memory -----------------------------------------------------

struct MemoryFile {
    // The whole encoded file. pos is the cursor libsndfile reads and writes at, and after a seek
    // it may lie past the end of bytes.
    std::string bytes;
    sf_count_t pos = 0;
};

sf_count_t memLength(void* user) { return static_cast<sf_count_t>(static_cast<MemoryFile*>(user)->bytes.size()); }

// SEEK_SET is the remaining case, with base 0. A target below 0 is refused with -1 and leaves pos
// unchanged. A seek past the end is allowed, and the string grows only when something is written
// there.
sf_count_t memSeek(sf_count_t offset, int whence, void* user) {
    auto* f = static_cast<MemoryFile*>(user);
    sf_count_t base = 0;
    if (whence == SEEK_CUR) base = f->pos;
    else if (whence == SEEK_END) base = static_cast<sf_count_t>(f->bytes.size());
    const sf_count_t to = base + offset;
    if (to < 0) return -1;
    f->pos = to;
    return to;
}

sf_count_t memRead(void* ptr, sf_count_t count, void* user) {
    auto* f = static_cast<MemoryFile*>(user);
    const auto size = static_cast<sf_count_t>(f->bytes.size());
    // A read at or past the end, or of a non-positive count, yields 0 bytes.
    if (f->pos >= size || count <= 0) return 0;
    const sf_count_t n = std::min(count, size - f->pos);
    std::memcpy(ptr, f->bytes.data() + f->pos, static_cast<std::size_t>(n));
    f->pos += n;
    return n;
}

sf_count_t memWrite(const void* ptr, sf_count_t count, void* user) {
    auto* f = static_cast<MemoryFile*>(user);
    if (count <= 0) return 0;
    // A write that reaches past the end first grows the string; any gap left by an earlier seek is
    // filled with zero bytes.
    const auto end = static_cast<std::size_t>(f->pos + count);
    if (end > f->bytes.size()) f->bytes.resize(end);
    std::memcpy(f->bytes.data() + f->pos, ptr, static_cast<std::size_t>(count));
    f->pos += count;
    return count;
}

sf_count_t memTell(void* user) { return static_cast<MemoryFile*>(user)->pos; }

// WAV and FLAC are written as 16-bit PCM and Ogg as Vorbis. A value outside the enum gives 0.
int sndfileFormat(AudioFormat format) {
    switch (format) {
    case AudioFormat::Wav: return SF_FORMAT_WAV | SF_FORMAT_PCM_16;
    case AudioFormat::Flac: return SF_FORMAT_FLAC | SF_FORMAT_PCM_16;
    case AudioFormat::Ogg: return SF_FORMAT_OGG | SF_FORMAT_VORBIS;
    }
    return 0;
}

} // namespace

std::optional<AudioFormat> formatForPath(const std::filesystem::path& path) {
    // The extension is compared case-insensitively, so "Song.FLAC" gives Flac; no extension or any
    // other one gives nullopt.
    std::string ext = path.extension().string();
    std::transform(ext.begin(), ext.end(), ext.begin(), [](unsigned char c) { return std::tolower(c); });
    if (ext == ".wav") return AudioFormat::Wav;
    if (ext == ".flac") return AudioFormat::Flac;
    if (ext == ".ogg") return AudioFormat::Ogg;
    return std::nullopt;
}

// Builds the start table anew on each call, whereas scheduleSong builds it once for all its
// events.
double exactMicroseconds(const song::TempoList& tempoList, std::int32_t tick) {
    return microsecondsAt(tempoList, entryStarts(tempoList), tick);
}

RenderSchedule scheduleSong(const core::TMidiFile& song, const song::TempoList& tempoList, int sampleRate) {
    RenderSchedule schedule;
    schedule.sampleRate = sampleRate;
    const std::vector<double> starts = entryStarts(tempoList);

    struct Due {
        std::int32_t tick;
        std::int32_t track;
        std::int32_t index;
    };
    std::vector<Due> due;
    for (std::int32_t t = 0; t < song.TrackCount(); ++t) {
        const core::TMidiTrack* track = song.GetTrack(t);
        for (std::int32_t i = 0; i < track->EventCount(); ++i) {
            const core::TMidiEvent& e = *track->GetEvent(i);
            // Data bytes without a status, meta events, the 0xF7 escape and system bytes above
            // 0xF0 are skipped. Only channel messages and 0xF0 blocks remain.
            if (e.Status < 0x80 || e.Status == 0xFF || e.Status == 0xF7) continue;
            if (e.Status > 0xF0) continue; // system common and realtime: nothing for a synthesizer
            due.push_back({e.Ticks, t, i});
        }
    }
    // The player hands over, per step, track after track; at one tick the
    // earlier track goes first.
    std::stable_sort(due.begin(), due.end(), [](const Due& a, const Due& b) { return a.tick < b.tick; });

    schedule.messages.reserve(due.size());
    for (const Due& d : due) {
        const core::TMidiEvent& e = *song.GetTrack(d.track)->GetEvent(d.index);
        TimedMessage m;
        // Each frame comes from that event's own exact time rather than from a sum of frame gaps,
        // so rounding does not add up over the song.
        m.frame = frameAt(microsecondsAt(tempoList, starts, d.tick), sampleRate);
        m.status = e.Status;
        m.data1 = e.Data1;
        m.data2 = e.Data2;
        if (e.Status == 0xF0) {
            // Data is the byte count (a variable-length quantity) and the bytes.
            std::size_t k = 0;
            while (k < e.Data.size() && (static_cast<std::uint8_t>(e.Data[k]) & 0x80)) ++k;
            ++k;
            // Dropping the message here means no empty system-exclusive block is ever sent.
            if (k >= e.Data.size()) continue; // an empty block
            // All blocks share one string; offset and size cover the leading 0xF0 and the payload,
            // without the length bytes. Example: Data 05 7E 7F 09 01 F7 gives k = 1 and a stored
            // block of F0 7E 7F 09 01 F7, size 6.
            m.sysexOffset = static_cast<std::uint32_t>(schedule.sysex.size());
            schedule.sysex.push_back(static_cast<char>(0xF0));
            schedule.sysex.append(e.Data.data() + k, e.Data.size() - k);
            m.sysexSize = static_cast<std::uint32_t>(schedule.sysex.size() - m.sysexOffset);
        }
        schedule.messages.push_back(m);
    }
    // endFrame is never earlier than the last message, so synthesis reaches every message.
    const std::int32_t last = std::max(0, song::endTick(song));
    schedule.endFrame = frameAt(microsecondsAt(tempoList, starts, last), sampleRate);
    if (!schedule.messages.empty()) schedule.endFrame = std::max(schedule.endFrame, schedule.messages.back().frame);
    return schedule;
}

RenderResult synthesize(const RenderSchedule& schedule, const std::string& soundFont, AudioBuffer& out,
                        const ProgressFn& progress, const std::atomic<bool>* cancel) {
    RenderResult result;
    // out is reset first. After a failed open it stays empty; after a cancel it keeps what had
    // been rendered.
    out = AudioBuffer{};
    out.sampleRate = schedule.sampleRate;
    // With Audio::None no device plays; samples come only from render(), at the schedule's rate.
    player::FluidSynthPort synth(soundFont, player::FluidSynthPort::Audio::None, schedule.sampleRate);
    if (!synth.open()) {
        result.status = RenderStatus::Failed;
        // An empty path means the sound font search found nothing.
        result.error = soundFont.empty() ? "no General MIDI sound font found"
                                         : soundFont + ": the synthesizer cannot load this sound font";
        return result;
    }
    const int rate = schedule.sampleRate;
    // Room for the song plus the longest tail is reserved up front, so rendering does not
    // reallocate the buffers.
    const std::int64_t maxTail = static_cast<std::int64_t>(kMaxTailSeconds * rate);
    out.left.reserve(static_cast<std::size_t>(schedule.endFrame + maxTail));
    out.right.reserve(static_cast<std::size_t>(schedule.endFrame + maxTail));
    ProgressSteps steps(progress, 0.0, 1.0);
    // Progress counts the song plus one second. A longer tail is held at 1.0 by the clamp in
    // ProgressSteps.
    const double total = static_cast<double>(schedule.endFrame + rate); // a tail of about a second

    constexpr std::int64_t kChunk = 4096; // between looks at the cancel flag
    std::int64_t frame = 0;
    // Renders from frame up to until in chunks of at most 4096 frames, and returns false when the
    // flag is found set after a chunk. An until at or before frame renders nothing, so messages on
    // the same frame go out back to back.
    const auto renderTo = [&](std::int64_t until) {
        while (frame < until) {
            const int n = static_cast<int>(std::min(kChunk, until - frame));
            const std::size_t at = out.left.size();
            out.left.resize(at + static_cast<std::size_t>(n));
            out.right.resize(at + static_cast<std::size_t>(n));
            synth.render(out.left.data() + at, out.right.data() + at, n);
            frame += n;
            steps(static_cast<double>(frame) / total);
            if (cancelled(cancel)) return false;
        }
        return true;
    };

    for (const TimedMessage& m : schedule.messages) {
        // A message is sent only once every frame before it is rendered, so it sounds from its own
        // frame onward.
        if (!renderTo(m.frame)) return {RenderStatus::Cancelled, {}, 0.0};
        if (m.status == 0xF0) {
            synth.sendLong(reinterpret_cast<const std::uint8_t*>(schedule.sysex.data() + m.sysexOffset), m.sysexSize);
        } else {
            const std::uint8_t bytes[3] = {m.status, m.data1, m.data2};
            // Program change (0xC0) and channel pressure (0xD0) carry one data byte; all other
            // channel messages carry two.
            const std::size_t count = (m.status & 0xF0) == 0xC0 || (m.status & 0xF0) == 0xD0 ? 2 : 3;
            synth.sendShort(bytes, count);
        }
    }
    if (!renderTo(schedule.endFrame)) return {RenderStatus::Cancelled, {}, 0.0};

    // The tail: until the sound has been below -80 dB of the song's peak for
    // 100 ms, or at most kMaxTailSeconds.
    float songPeak = 0.0f;
    for (std::size_t i = 0; i < out.left.size(); ++i)
        songPeak = std::max({songPeak, std::fabs(out.left[i]), std::fabs(out.right[i])});
    // 1e-4 of the peak is -80 dB. quietNeeded is 100 ms, for example 4410 frames at 44100 Hz.
    const float threshold = songPeak * 1e-4f;
    const std::int64_t quietNeeded = rate / 10;
    const std::int64_t tailEnd = schedule.endFrame + maxTail;
    std::int64_t quietFrom = -1; // first frame of the current quiet run
    // A song that never made a sound gets no tail at all.
    bool fellSilent = songPeak == 0.0f;
    while (!fellSilent && frame < tailEnd) {
        const std::int64_t from = frame;
        // The tail is rendered in steps of 256 frames so the quiet check runs often. Any sample
        // above the threshold in either channel starts the quiet run over.
        if (!renderTo(std::min(tailEnd, frame + 256))) return {RenderStatus::Cancelled, {}, 0.0};
        for (std::int64_t i = from; i < frame; ++i) {
            const auto k = static_cast<std::size_t>(i);
            if (std::fabs(out.left[k]) > threshold || std::fabs(out.right[k]) > threshold) quietFrom = -1;
            else if (quietFrom < 0) quietFrom = i;
        }
        if (quietFrom >= 0 && frame - quietFrom >= quietNeeded) fellSilent = true;
    }
    if (fellSilent) {
        // The audio is cut where the quiet run began, but never before endFrame, so the song keeps
        // its full length even if its end was already quiet.
        const std::int64_t cut = std::max(schedule.endFrame, quietFrom < 0 ? frame : quietFrom);
        out.left.resize(static_cast<std::size_t>(cut));
        out.right.resize(static_cast<std::size_t>(cut));
    } else {
        // Still sounding after the longest tail: a short fade instead of a click.
        const std::size_t fade = std::min<std::size_t>(out.left.size(), static_cast<std::size_t>(rate / 50));
        const std::size_t first = out.left.size() - fade;
        for (std::size_t i = 0; i < fade; ++i) {
            const float g = static_cast<float>(fade - i) / static_cast<float>(fade + 1);
            out.left[first + i] *= g;
            out.right[first + i] *= g;
        }
    }
    if (progress) progress(1.0);
    // The length in seconds includes the tail.
    result.seconds = static_cast<double>(out.frames()) / rate;
    return result;
}

double normalise(AudioBuffer& audio, double peakDbfs) {
    float peak = 0.0f;
    for (std::size_t i = 0; i < audio.left.size(); ++i)
        peak = std::max({peak, std::fabs(audio.left[i]), std::fabs(audio.right[i])});
    if (peak == 0.0f || !std::isfinite(peak)) return 1.0;
    const double gain = std::pow(10.0, peakDbfs / 20.0) / peak;
    const auto g = static_cast<float>(gain);
    for (std::size_t i = 0; i < audio.left.size(); ++i) {
        audio.left[i] *= g;
        audio.right[i] *= g;
    }
    return gain;
}

RenderResult encode(const AudioBuffer& audio, AudioFormat format, std::string& bytes, const ProgressFn& progress,
                    const std::atomic<bool>* cancel) {
    bytes.clear();
    MemoryFile file;
    // Everything libsndfile writes lands in file, whose bytes are moved out only after a
    // successful close.
    SF_VIRTUAL_IO io{&memLength, &memSeek, &memRead, &memWrite, &memTell};
    SF_INFO info{};
    info.samplerate = audio.sampleRate;
    info.channels = 2;
    info.format = sndfileFormat(format);
    SNDFILE* sf = sf_open_virtual(&io, SFM_WRITE, &info, &file);
    // With a null handle, sf_strerror reports the error of the failed open.
    if (!sf) return {RenderStatus::Failed, std::string("the audio encoder refused: ") + sf_strerror(nullptr), 0.0};
    // Clip rather than wrap should a sample reach full scale.
    sf_command(sf, SFC_SET_CLIPPING, nullptr, SF_TRUE);
    // Vorbis quality on libsndfile's 0 to 1 scale.
    if (format == AudioFormat::Ogg) {
        double quality = 0.5;
        sf_command(sf, SFC_SET_VBR_ENCODING_QUALITY, &quality, sizeof quality);
    }
    ProgressSteps steps(progress, 0.0, 1.0);
    constexpr std::size_t kChunk = 8192;
    // One buffer of left-right pairs, reused for every chunk of 8192 frames.
    std::vector<float> interleaved(2 * kChunk);
    const std::size_t frames = audio.frames();
    for (std::size_t at = 0; at < frames; at += kChunk) {
        const std::size_t n = std::min(kChunk, frames - at);
        for (std::size_t i = 0; i < n; ++i) {
            interleaved[2 * i] = audio.left[at + i];
            interleaved[2 * i + 1] = audio.right[at + i];
        }
        // A short write counts as a failure; the handle is closed before returning.
        if (sf_writef_float(sf, interleaved.data(), static_cast<sf_count_t>(n)) != static_cast<sf_count_t>(n)) {
            std::string why = sf_strerror(sf);
            sf_close(sf);
            return {RenderStatus::Failed, "the audio encoder failed: " + why, 0.0};
        }
        steps(static_cast<double>(at + n) / static_cast<double>(frames));
        if (cancelled(cancel)) {
            sf_close(sf);
            return {RenderStatus::Cancelled, {}, 0.0};
        }
    }
    // Closing can still fail, so its result is checked. On every failure or cancel, bytes stays
    // empty.
    if (const int rc = sf_close(sf); rc != 0)
        return {RenderStatus::Failed, std::string("the audio encoder failed: ") + sf_error_number(rc), 0.0};
    bytes = std::move(file.bytes);
    if (progress) progress(1.0);
    return {RenderStatus::Done, {}, static_cast<double>(frames) / audio.sampleRate};
}

RenderResult renderToFile(const RenderSchedule& schedule, const std::filesystem::path& out,
                          const RenderSettings& settings, const ProgressFn& progress,
                          const std::atomic<bool>* cancel) {
    const std::optional<AudioFormat> format = formatForPath(out);
    if (!format)
        return {RenderStatus::Failed,
                out.string() + ": unknown audio format '" + out.extension().string() + "' (use .wav, .flac or .ogg)",
                0.0};
    // Any other rate is refused here, before any work is done.
    if (settings.sampleRate != 44100 && settings.sampleRate != 48000)
        return {RenderStatus::Failed, "the sample rate must be 44100 or 48000", 0.0};
    // When no sound font is set it is searched for. If none is found the path stays empty, and
    // synthesize fails with a message.
    const std::string soundFont = settings.soundFont.empty() ? player::findGeneralMidiSoundFont() : settings.soundFont;

    RenderSchedule atRate;
    const RenderSchedule* use = &schedule;
    if (schedule.sampleRate != settings.sampleRate) {
        // Same events, other frames: scaled from the exact times the frames came from.
        atRate = schedule;
        atRate.sampleRate = settings.sampleRate;
        // Example: frame 44100 at 44100 Hz becomes frame 48000 at 48000 Hz.
        const double scale = static_cast<double>(settings.sampleRate) / schedule.sampleRate;
        for (TimedMessage& m : atRate.messages) m.frame = std::llround(static_cast<double>(m.frame) * scale);
        atRate.endFrame = std::llround(static_cast<double>(atRate.endFrame) * scale);
        use = &atRate;
    }

    // Synthesis takes most of the time; encoding Vorbis is the slowest encoder.
    const double split = *format == AudioFormat::Ogg ? 0.6 : *format == AudioFormat::Flac ? 0.85 : 0.95;
    // Maps a stage's 0..1 onto from..to of the caller's range; it is empty when there is no
    // progress function. Example for Ogg: encoding halfway reports 0.6 + 0.5 * 0.4 = 0.8.
    const auto part = [&](double from, double to) -> ProgressFn {
        if (!progress) return {};
        return [&progress, from, to](double f) { progress(from + f * (to - from)); };
    };
    AudioBuffer audio;
    RenderResult r = synthesize(*use, soundFont, audio, part(0.0, split), cancel);
    if (r.status != RenderStatus::Done) return r;
    normalise(audio);
    std::string bytes;
    r = encode(audio, *format, bytes, part(split, 1.0), cancel);
    if (r.status != RenderStatus::Done) return r;
    // A cancel set after the last encoding chunk still stops before the file is written.
    if (cancelled(cancel)) return {RenderStatus::Cancelled, {}, 0.0};
    // The file on disk is touched only after synthesis and encoding have both succeeded.
    if (const song::SongStatus s = song::writeFileAtomically(out, bytes); !s)
        return {RenderStatus::Failed, s.message(), 0.0};
    return r;
}

} // namespace versilla::render
