#pragma once
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace versilla::core {

/// What the reader found wrong in a song file. New kinds are added at the end,
/// so the numbers of the existing ones stay.
enum class ReadFaultKind : std::uint8_t {
    /// The file ends inside a track chunk (its head or part of its data is
    /// missing); the events read before the end are kept. `detail`: the number
    /// of bytes the chunk lacks (0 when its head is cut and its length unknown).
    ChunkCutShort,
    /// An event runs past the end of its track chunk; the track ends before it.
    EventCutShort,
    /// A data byte stands where a status byte is needed: no running status is
    /// in force (none yet in the track, or cancelled by a system message).
    /// `detail`: the byte.
    MissingStatus,
    /// A status byte stands where a data byte of the event is needed.
    /// `detail`: the byte.
    UnexpectedStatus,
    /// A delta time or length does not fit a signed 32-bit value, or the
    /// track's tick sum would leave that range.
    QuantityTooLarge,
    /// The system had no memory left for the rest of the track.
    OutOfMemory,
    /// More track chunks follow than the header announces; they are not read.
    /// `detail`: how many. `offset`: the first of them.
    ExtraTrackChunks,
    /// The file does not begin with a header chunk: format, track count and
    /// division are unknown (one track chunk is read).
    HeaderMissing,
    /// The header chunk is shorter than its six bytes; the fields it lacks are
    /// unknown. `detail`: its length.
    HeaderShort,
    /// A delta time or length takes more than the four bytes the format
    /// allows; it is read all the same. `detail`: its bytes.
    OverlongQuantity,
    /// Bytes follow the end-of-track event inside its chunk; they are not read.
    /// `detail`: how many.
    EventsAfterEnd,
    /// A tempo event of 0 microseconds per quarter note: the clock keeps the
    /// tempo before it; the event and the rest of the track are kept.
    ZeroTempo,
    /// The division counts SMPTE frames (top bit set), not ticks per quarter
    /// note; times computed in quarter notes would be wrong. `detail`: the
    /// division as it stands in the header.
    SmpteDivision,
    /// A system common or real-time message (0xF1-0xF6, 0xF8-0xFE) inside a
    /// track: no event of a file. It is read with its data bytes, kept out of
    /// playback, and reading goes on. `detail`: the status byte.
    SystemMessage,
    /// The file ends inside a chunk that is neither header nor track (a
    /// vendor's data); the chunk is not kept, so writing the song leaves it out.
    /// `detail`: the number of bytes it lacks. `offset`: where its head starts.
    ForeignChunkCutShort,
};

/// Whether reading went on past the fault, so no event of the track was lost.
bool faultKeepsReading(ReadFaultKind kind);

/// One fault of a song file: where reading a track stopped or data was lost.
struct ReadFault {
    ReadFaultKind kind = ReadFaultKind::ChunkCutShort;
    std::int32_t track = -1;     ///< index of the track it ended (-1: not inside a track)
    std::uint64_t offset = 0;    ///< byte offset in the file (a cut chunk: where its head starts)
    std::int32_t eventsKept = 0; ///< events of that track read before the fault
    std::uint32_t detail = 0;    ///< kind-specific, see ReadFaultKind

    friend bool operator==(const ReadFault&, const ReadFault&) = default;
};

using ReadFaults = std::vector<ReadFault>;

/// A stable machine name of the kind ("chunk-cut-short", "missing-status", ...).
std::string_view faultKindName(ReadFaultKind kind);

/// One English line describing `fault` for logs and batch output, e.g.
/// "track 2, byte 1234: the file ends 200 bytes before the end of the track
/// chunk; 45 events kept". Never fails.
std::string describeFault(const ReadFault& fault);

} // namespace versilla::core
