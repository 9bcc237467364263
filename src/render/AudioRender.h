#pragma once
// Rendering a song to an audio file: every channel event of the song sent to
// the built-in synthesizer at the sample its tick falls on by the tempo list,
// the sound taken block by block, peak-normalised and encoded as WAV, FLAC or
// Ogg Vorbis. No widgets; the editor and versilla-cli share it.
#include "song/TempoList.h"

#include <atomic>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace versilla::core {
class TMidiFile;
}

namespace versilla::render {

enum class AudioFormat {
    Wav,  ///< 16-bit PCM
    Flac, ///< 16-bit
    Ogg,  ///< Vorbis
};

/// The format an output path asks for by its extension (.wav, .flac, .ogg, any
/// case). None for every other extension and for none.
std::optional<AudioFormat> formatForPath(const std::filesystem::path& path);

/// One message for the synthesizer at its sample.
struct TimedMessage {
    std::int64_t frame = 0;     ///< sample frame the message is due at
    std::uint8_t status = 0;    ///< channel status byte, or 0xF0 for a system-exclusive block
    std::uint8_t data1 = 0;
    std::uint8_t data2 = 0;
    std::uint32_t sysexOffset = 0; ///< 0xF0: the block in RenderSchedule::sysex (with F0 and F7)
    std::uint32_t sysexSize = 0;
};

/// What the synthesizer is to play: the messages in the order they are sent,
/// and the sample at which the song ends. Holds copies only, so it may be
/// rendered on another thread while the song object is in use.
struct RenderSchedule {
    int sampleRate = 44100;
    std::vector<TimedMessage> messages; ///< by frame; at the same tick track by track, in file order
    std::string sysex;                  ///< the bytes of every system-exclusive block
    std::int64_t endFrame = 0;          ///< the song's end (its last event's tick)
};

/// The exact time of `tick` in microseconds by the rates of the ordered tempo
/// list (unlike ticksToMs, the entries' start times are not rounded). A tick
/// before the first entry counts from it; an empty list gives 0. Never fails.
double exactMicroseconds(const song::TempoList& tempoList, std::int32_t tick);

/// The schedule of `song` at `sampleRate`: its channel events (note, pressure,
/// control, program, pitch bend) and system-exclusive blocks at the frame of
/// their tick by `tempoList`; meta events, escapes (0xF7) and bytes read
/// before any status byte are left out. Never fails.
RenderSchedule scheduleSong(const core::TMidiFile& song, const song::TempoList& tempoList, int sampleRate);

/// Stereo samples, one vector per channel.
struct AudioBuffer {
    int sampleRate = 44100;
    std::vector<float> left;
    std::vector<float> right;
    std::size_t frames() const { return left.size(); }
};

/// Longest tail after the song's end; it ends sooner when the sound dies away.
inline constexpr double kMaxTailSeconds = 3.0;
/// The peak the rendered sound is scaled to: −1 dBFS.
inline constexpr double kPeakDbfs = -1.0;

/// Called now and then with the share of the work done (0..1).
using ProgressFn = std::function<void(double fraction)>;

enum class RenderStatus {
    Done,
    Cancelled, ///< the cancel flag was set; nothing was written
    Failed,    ///< `error` says why; nothing was written
};

struct RenderResult {
    RenderStatus status = RenderStatus::Done;
    std::string error;
    double seconds = 0.0; ///< length of the audio written
};

/// Plays `schedule` on a FluidSynth synthesizer with `soundFont` at the
/// schedule's rate without an audio driver: each message is sent when the
/// sound has been taken up to its frame, so it sounds at the start of the
/// synthesizer's next 64-sample block. After the song's end the sound goes on
/// until it falls silent (below −80 dB of the song's peak for 100 ms; the
/// silent part is cut) or for kMaxTailSeconds (the last 20 ms faded out).
/// Not normalised. Fails when the synthesizer or sound font cannot be opened;
/// returns Cancelled as soon as `cancel` is seen set.
RenderResult synthesize(const RenderSchedule& schedule, const std::string& soundFont, AudioBuffer& out,
                        const ProgressFn& progress = {}, const std::atomic<bool>* cancel = nullptr);

/// Scales `audio` so that its greatest absolute sample is at `peakDbfs`.
/// Silence stays silence. Returns the gain applied.
double normalise(AudioBuffer& audio, double peakDbfs = kPeakDbfs);

/// `audio` encoded in `format` through libsndfile, into `bytes`. Samples are
/// clipped to full scale on the way (normalised sound never reaches it).
/// Fails (with the reason) when the encoder refuses; Cancelled when `cancel`
/// is seen set.
RenderResult encode(const AudioBuffer& audio, AudioFormat format, std::string& bytes,
                    const ProgressFn& progress = {}, const std::atomic<bool>* cancel = nullptr);

/// Settings of a whole render.
struct RenderSettings {
    std::string soundFont; ///< empty: the General MIDI sound font found on the system
    int sampleRate = 44100;
};

/// The whole job: synthesize, normalise, encode in the format `out`'s
/// extension names and write `out` atomically. Fails, writing nothing, for an
/// extension that is no audio format, a rate other than 44 100 or 48 000, a
/// missing sound font, or a file that cannot be written; Cancelled (nothing
/// written, an existing `out` untouched) when `cancel` is set before the file
/// is replaced.
RenderResult renderToFile(const RenderSchedule& schedule, const std::filesystem::path& out,
                          const RenderSettings& settings, const ProgressFn& progress = {},
                          const std::atomic<bool>* cancel = nullptr);

} // namespace versilla::render
