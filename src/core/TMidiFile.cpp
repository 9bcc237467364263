#include "core/TMidiFile.h"

#include "core/TMidiThread.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstddef>
#include <new>
#include <cstring>
#include <fstream>
#include <functional>
#include <limits>

#if defined(__x86_64__)
#include <emmintrin.h>
#endif

namespace versilla::core {

namespace {

constexpr std::uint32_t kMaxQuantity = 0x7FFFFFFF;  // deltas and lengths must fit a signed 32-bit value
// A play timer given from outside steps every millisecond: with a 10 ms period
// events would leave up to 10 ms late, in bursts.
constexpr unsigned kTimerPeriodMs = 1;

std::int64_t steadyNs() {
    return std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

/// `ms` to the nearest whole millisecond, within the signed 32-bit range.
std::int32_t nearestWholeMs(double ms) {
    if (!(ms > -2147483648.0))
        return std::numeric_limits<std::int32_t>::min();
    if (!(ms < 2147483647.0))
        return std::numeric_limits<std::int32_t>::max();
    return static_cast<std::int32_t>(std::llround(ms));
}

std::uint32_t be32(const unsigned char* p) {
    return (std::uint32_t{p[0]} << 24) | (std::uint32_t{p[1]} << 16) | (std::uint32_t{p[2]} << 8) | p[3];
}

/// Reads a variable-length quantity at `pos`, never beyond `end`. False when the
/// quantity is cut off by `end` or exceeds kMaxQuantity (then `tooLarge` is set);
/// `pos` is then undefined.
inline bool readQuantity(const unsigned char* bytes, std::size_t& pos, std::size_t end, std::uint32_t& value,
                         bool& tooLarge) {
    if (pos < end && bytes[pos] < 0x80) {  // the common one-byte case
        value = bytes[pos++];
        return true;
    }
    std::uint64_t v = 0;
    while (pos < end) {
        const unsigned char b = bytes[pos++];
        v = (v << 7) | (b & 0x7Fu);
        if (v > kMaxQuantity) {
            tooLarge = true;
            return false;
        }
        if (b < 0x80) {
            value = static_cast<std::uint32_t>(v);
            return true;
        }
    }
    return false;
}

/// Rounds to the nearest integer, halves to the even neighbour, clamped to int32.
std::int32_t roundHalfEven(double x) {
    double r = std::floor(x);
    const double diff = x - r;
    if (diff > 0.5 || (diff == 0.5 && std::fmod(r, 2.0) != 0.0))
        r += 1.0;
    if (r >= static_cast<double>(std::numeric_limits<std::int32_t>::max()))
        return std::numeric_limits<std::int32_t>::max();
    if (r <= static_cast<double>(std::numeric_limits<std::int32_t>::min()))
        return std::numeric_limits<std::int32_t>::min();
    return static_cast<std::int32_t>(r);
}

/// Where parseTrack puts events: the song object's event store, filled from the
/// front. `data` holds `capacity` events, the first `count` of them written.
struct EventSink {
    EventStore& store;
    TMidiEvent* data;
    std::size_t capacity;
    std::size_t count;

    /// More room, the store possibly moving. Only needed when the store could not
    /// be made as large as the file can need; false when the system has no more.
    [[gnu::noinline]] bool grow() {
        const std::size_t want = capacity + capacity / 2 + (std::size_t{1} << 16);
        if (want > SIZE_MAX / sizeof(TMidiEvent) || !store.grow(want * sizeof(TMidiEvent)))
            return false;
        data = static_cast<TMidiEvent*>(store.data());
        capacity = store.size() / sizeof(TMidiEvent);
        return true;
    }
};

/// Writes one event to `slot`. With `Stream`, past the caches: the events of a
/// large song are far more than the caches hold, and stores that bypass them
/// need not first read every line they fill from memory (about three times
/// faster here). The reader ends a streamed run with a store fence.
template <bool Stream>
inline void storeEvent(TMidiEvent* slot, std::string_view data, std::int32_t delta, std::int32_t ticks,
                       std::uint8_t status, std::uint8_t data1, std::uint8_t data2) {
#if defined(__x86_64__)
    if constexpr (Stream) {
        static_assert(sizeof(TMidiEvent) == 24 && offsetof(TMidiEvent, DeltaTicks) == 12
                      && offsetof(TMidiEvent, Ticks) == 16 && offsetof(TMidiEvent, Status) == 20
                      && offsetof(TMidiEvent, Data1) == 21 && offsetof(TMidiEvent, Data2) == 22);
        // Data (pointer, 32-bit size), DeltaTicks, Ticks, Status, Data1, Data2.
        const long long pointer = reinterpret_cast<long long>(data.data());
        const long long sizeDelta = static_cast<long long>(std::uint64_t{static_cast<std::uint32_t>(data.size())}
                                                           | (std::uint64_t{static_cast<std::uint32_t>(delta)} << 32));
        const long long rest = static_cast<long long>(std::uint64_t{static_cast<std::uint32_t>(ticks)}
                                                      | (std::uint64_t{status} << 32) | (std::uint64_t{data1} << 40)
                                                      | (std::uint64_t{data2} << 48));
        auto* q = reinterpret_cast<long long*>(slot);
        _mm_stream_si64(q, pointer);
        _mm_stream_si64(q + 1, sizeDelta);
        _mm_stream_si64(q + 2, rest);
        return;
    }
#endif
    new (slot) TMidiEvent{data, delta, ticks, status, data1, data2};
}

/// Why a track stopped before the end of its data: a fault, at a byte offset
/// within the track's data. `fault` false: the data was read to its end.
struct TrackStop {
    bool fault = false;
    ReadFaultKind kind = ReadFaultKind::EventCutShort;
    std::size_t offset = 0;
    std::uint32_t detail = 0;
};

/// A fault inside a track that reading goes on past (a quantity longer than
/// the format allows, a tempo of 0), at a byte offset within the track's data,
/// after `eventsBefore` events of the track.
struct TrackNote {
    ReadFaultKind kind;
    std::size_t offset;
    std::int32_t eventsBefore;
    std::uint32_t detail;
};

/// The file format allows at most four bytes for a delta time or a length.
constexpr std::size_t kMaxQuantityBytes = 4;
constexpr std::uint8_t kMetaEndOfTrack = 0x2F;

/// Parses the data of one track chunk, never reading beyond `end`, appending its
/// events to `sink` and setting the track's Name and EndTicks. Stops at the first
/// fault, keeping the events before it, and says which it was; running out of
/// memory is such a fault; so are bytes after the end-of-track event. Faults it
/// reads on past go to `notes`. `tempo` receives the last valid tempo value met.
///
/// Running status: a channel status byte (0x80-0xEF) stays in force for the
/// events after it; meta events and real-time messages (0xF8-0xFE) leave it
/// alone; a system exclusive or common message (0xF0-0xF7) cancels it, so a
/// data byte after one has no status to belong to.
template <bool Stream>
TrackStop parseTrack(TMidiTrack& track, EventSink& sink, const unsigned char* b, std::size_t end,
                     std::uint32_t& tempo, std::vector<TrackNote>& notes) {
    TrackStop stop;
    const auto fail = [&stop](ReadFaultKind kind, std::size_t offset, std::uint32_t detail = 0) {
        stop.fault = true;
        stop.kind = kind;
        stop.offset = offset;
        stop.detail = detail;
    };
    std::int32_t endTicks = 0;
    std::size_t p = 0;
    std::uint8_t running = 0;
    std::uint16_t systemSeen = 0; // system message kinds already told, bit n for 0xF0 + n
    bool tooLarge = false;
    // The sink's fields in locals: the event stores below could otherwise alias
    // them and force a reload per event.
    TMidiEvent* out = sink.data;
    std::size_t capacity = sink.capacity;
    std::size_t count = sink.count;
    const std::size_t first = sink.count;
    const auto overlong = [&](std::size_t from, std::size_t to) {
        if (to - from > kMaxQuantityBytes) [[unlikely]]
            notes.push_back(TrackNote{ReadFaultKind::OverlongQuantity, from, static_cast<std::int32_t>(count - first),
                                      static_cast<std::uint32_t>(to - from)});
    };
    try {
        while (end - p >= 2) {
            const std::size_t eventStart = p;
            std::uint32_t delta;
            if (!readQuantity(b, p, end, delta, tooLarge) || p >= end) {
                fail(tooLarge ? ReadFaultKind::QuantityTooLarge : ReadFaultKind::EventCutShort, eventStart);
                break;
            }
            if (delta > static_cast<std::uint32_t>(std::numeric_limits<std::int32_t>::max() - endTicks)) {
                fail(ReadFaultKind::QuantityTooLarge, eventStart);  // the tick sum would leave the 32-bit range
                break;
            }
            overlong(eventStart, p);
            // The fields stay in registers and the event is written once at the
            // end: building it in memory byte by byte and copying it stalls.
            const char* data = nullptr;
            std::size_t dataSize = 0;
            std::uint8_t status;
            std::uint8_t data1 = 0;
            std::uint8_t data2 = 0;
            const unsigned char c = b[p];
            if (c == 0xFF) {
                ++p;
                if (p >= end) {
                    fail(ReadFaultKind::EventCutShort, eventStart);
                    break;
                }
                status = 0xFF;
                data1 = b[p++];
                std::uint32_t length;
                const std::size_t lengthAt = p;
                if (!readQuantity(b, p, end, length, tooLarge) || length > end - p) {
                    fail(tooLarge ? ReadFaultKind::QuantityTooLarge : ReadFaultKind::EventCutShort, eventStart);
                    break;
                }
                overlong(lengthAt, p);
                data = reinterpret_cast<const char*>(b + p);
                dataSize = length;
                p += length;
                if (data1 == 0x03) {
                    const std::string_view text(data, dataSize);
                    track.Name = std::string(text.substr(0, text.find('\0')));
                } else if (data1 == 0x51 && length >= 3) {
                    const auto* d = b + p - length;
                    const std::uint32_t t = (std::uint32_t{d[0]} << 16) | (std::uint32_t{d[1]} << 8) | d[2];
                    if (t == 0)  // impossible: the clock keeps its tempo, the event and the track stay
                        notes.push_back(TrackNote{ReadFaultKind::ZeroTempo, eventStart,
                                                  static_cast<std::int32_t>(count - first), 0});
                    else
                        tempo = t;
                }
            } else {
                if (c >= 0x80) {
                    status = c;
                    if (c < 0xF8)
                        running = c;
                    ++p;
                } else if (running == 0 || running >= 0xF0) {
                    fail(ReadFaultKind::MissingStatus, p, c);
                    break;
                } else {
                    status = running;
                }
                if (status <= 0xEF) {
                    if (status >= 0xC0 && status <= 0xDF) {
                        if (p >= end) {
                            fail(ReadFaultKind::EventCutShort, eventStart);
                            break;
                        }
                        data1 = b[p];
                        if (data1 >= 0x80) {
                            fail(ReadFaultKind::UnexpectedStatus, p, data1);
                            break;
                        }
                        ++p;
                    } else {
                        if (end - p < 2) {
                            // A status byte where the first data byte belongs is the
                            // earlier fault.
                            if (p < end && b[p] >= 0x80)
                                fail(ReadFaultKind::UnexpectedStatus, p, b[p]);
                            else
                                fail(ReadFaultKind::EventCutShort, eventStart);
                            break;
                        }
                        data1 = b[p];
                        data2 = b[p + 1];
                        if ((data1 | data2) >= 0x80) {
                            const std::size_t at = data1 >= 0x80 ? p : p + 1;
                            fail(ReadFaultKind::UnexpectedStatus, at, b[at]);
                            break;
                        }
                        p += 2;
                    }
                } else {
                    // System exclusive and common messages cancel the running
                    // status; real-time messages (0xF8-0xFE) leave it in force.
                    if (status < 0xF8)
                        running = 0;
                    if (status == 0xF0 || status == 0xF7) {
                        // System exclusive and escape: byte count, then that many bytes;
                        // Data keeps the count so the event is written back as read.
                        const std::size_t start = p;
                        std::uint32_t length;
                        if (!readQuantity(b, p, end, length, tooLarge) || length > end - p) {
                            fail(tooLarge ? ReadFaultKind::QuantityTooLarge : ReadFaultKind::EventCutShort,
                                 eventStart);
                            break;
                        }
                        overlong(start, p);
                        p += length;
                        data = reinterpret_cast<const char*>(b + start);
                        dataSize = p - start;
                    } else {
                        // No file event: a system common or real-time message. It
                        // takes its standard number of data bytes (song position
                        // two, MTC quarter frame and song select one, the others
                        // none), is told as a fault and reading goes on.
                        const std::size_t bytes = status == 0xF2 ? 2 : (status == 0xF1 || status == 0xF3) ? 1 : 0;
                        if (end - p < bytes) {
                            fail(ReadFaultKind::EventCutShort, eventStart);
                            break;
                        }
                        for (std::size_t k = 0; k < bytes; ++k)
                            if (b[p + k] >= 0x80) {
                                fail(ReadFaultKind::UnexpectedStatus, p + k, b[p + k]);
                                break;
                            }
                        if (stop.fault)
                            break;
                        if (bytes >= 1)
                            data1 = b[p];
                        if (bytes == 2)
                            data2 = b[p + 1];
                        p += bytes;
                        // Told once per kind and track: a file full of clock bytes
                        // would otherwise bury every other fault.
                        const std::uint16_t bit = static_cast<std::uint16_t>(1u << (status - 0xF0));
                        if ((systemSeen & bit) == 0) {
                            systemSeen |= bit;
                            notes.push_back(TrackNote{ReadFaultKind::SystemMessage, eventStart,
                                                      static_cast<std::int32_t>(count - first), status});
                        }
                    }
                }
            }
            const std::int32_t ticks = endTicks + static_cast<std::int32_t>(delta);
            if (count == capacity) [[unlikely]] {
                if (!sink.grow()) {
                    fail(ReadFaultKind::OutOfMemory, eventStart);
                    break;
                }
                out = sink.data;
                capacity = sink.capacity;
            }
            storeEvent<Stream>(out + count, std::string_view(data, dataSize), static_cast<std::int32_t>(delta), ticks,
                               status, data1, data2);
            ++count;
            endTicks = ticks;
            if (status == 0xFF && data1 == kMetaEndOfTrack && p < end) [[unlikely]] {
                // Whatever follows the end of the track is not part of it.
                fail(ReadFaultKind::EventsAfterEnd, p, static_cast<std::uint32_t>(end - p));
                break;
            }
        }
    } catch (const std::bad_alloc&) {
        // Out of memory (a track name): the track keeps the events it got, like at
        // any other fault.
        fail(ReadFaultKind::OutOfMemory, p);
    }
#if defined(__x86_64__)
    if constexpr (Stream)
        _mm_sfence();
#endif
    sink.count = count;
    track.EndTicks = endTicks;
    return stop;
}

} // namespace

std::string_view EventText(const TMidiEvent& event) {
    const std::string_view data = event.Data;
    return data.substr(0, data.find('\0'));
}

// ---- EventList ------------------------------------------------------------------

EventList& EventList::operator=(const EventList& other) {
    if (this != &other) {
        std::vector<TMidiEvent> copy(other.begin(), other.end());
        m_own.swap(copy);
        m_viewing = false;
        syncOwn();
    }
    return *this;
}

EventList::EventList(EventList&& other) noexcept
    : m_own(std::move(other.m_own)), m_data(other.m_data), m_size(other.m_size), m_viewing(other.m_viewing) {
    other.m_own.clear();
    other.m_viewing = false;
    other.syncOwn();
}

EventList& EventList::operator=(EventList&& other) noexcept {
    if (this != &other) {
        m_own = std::move(other.m_own);
        m_data = other.m_data;
        m_size = other.m_size;
        m_viewing = other.m_viewing;
        other.m_own.clear();
        other.m_viewing = false;
        other.syncOwn();
    }
    return *this;
}

void EventList::takeOwnership(std::size_t room) {
    std::vector<TMidiEvent> own;
    own.reserve(std::max(room, m_size));
    own.assign(begin(), end());
    m_own.swap(own);
    m_viewing = false;
    syncOwn();
}

void EventList::reserve(std::size_t count) {
    if (m_viewing)
        takeOwnership(count);
    else
        m_own.reserve(count);
    syncOwn();
}

void EventList::push_back(const TMidiEvent& event) {
    if (m_viewing) {
        // `event` may be one of the viewed events: the store outlives this call.
        const TMidiEvent copy = event;
        takeOwnership(m_size + m_size / 2 + 1);
        m_own.push_back(copy);
    } else {
        m_own.push_back(event);
    }
    syncOwn();
}

void EventList::clear() {
    m_own.clear();
    m_viewing = false;
    syncOwn();
}

void EventList::view(TMidiEvent* first, std::size_t count) {
    std::vector<TMidiEvent>().swap(m_own);
    m_data = first;
    m_size = count;
    m_viewing = true;
}

// ---- TMidiTrack ------------------------------------------------------------------

const TMidiEvent* TMidiTrack::GetEvent(std::int32_t index) const {
    if (index < 0 || static_cast<std::size_t>(index) >= Events.size())
        return nullptr;
    return &Events[static_cast<std::size_t>(index)];
}

TMidiEvent* TMidiTrack::GetEvent(std::int32_t index) {
    if (index < 0 || static_cast<std::size_t>(index) >= Events.size())
        return nullptr;
    return &Events[static_cast<std::size_t>(index)];
}

bool TMidiTrack::AddEvent(const TMidiEvent& event) {
    const std::int64_t ticks = std::int64_t{EndTicks} + event.DeltaTicks;
    if (ticks > std::numeric_limits<std::int32_t>::max() || ticks < std::numeric_limits<std::int32_t>::min())
        return false;
    if (event.isMeta(0x03))
        Name = std::string(EventText(event));
    EndTicks = static_cast<std::int32_t>(ticks);
    Events.push_back(event);
    Events.back().Ticks = EndTicks;
    return true;
}

void TMidiTrack::PlayUntil(std::int32_t ticks) {
    while (PlayIndex >= 0 && static_cast<std::size_t>(PlayIndex) < Events.size()
           && Events[static_cast<std::size_t>(PlayIndex)].Ticks < ticks) {
        if (m_owner) {
            try {
                m_owner->MidiEvent(Events[static_cast<std::size_t>(PlayIndex)]);
            } catch (...) {
                // The hook failed: this track waits, the event is offered again next step.
                return;
            }
        }
        ++PlayIndex;
    }
}

// ---- TMidiFile: reading ------------------------------------------------------------

TMidiFile::TMidiFile() : TMidiFile(PlaybackSetup{}) {}

TMidiFile::TMidiFile(PlaybackSetup setup)
    : m_ownThread(setup.ownThread), m_dueTimed(setup.ownThread && !setup.clock && !setup.timer) {
    m_clock = setup.clock ? std::move(setup.clock) : std::make_shared<SteadyClock>();
    m_timer = setup.timer ? std::move(setup.timer) : std::make_shared<ThreadTimer>();
    m_thread = std::make_unique<TMidiThread>(*this, m_dueTimed);
}

TMidiFile::~TMidiFile() { ShutdownPlayback(); }

void TMidiFile::SetFileName(std::string path) { m_fileName = std::move(path); }

bool TMidiFile::ReadFile() {
    std::string bytes;
    bool opened = false;
    {
        std::ifstream in(m_fileName, std::ios::binary);
        if (in) {
            in.seekg(0, std::ios::end);
            const auto size = in.tellg();
            in.seekg(0, std::ios::beg);
            if (size >= 0 && in) {
                try {
                    bytes.resize(static_cast<std::size_t>(size));
                    in.read(bytes.data(), static_cast<std::streamsize>(bytes.size()));
                    opened = in.good() || in.eof();
                    bytes.resize(static_cast<std::size_t>(in.gcount()));
                } catch (const std::bad_alloc&) {
                    opened = false;  // too large to hold: reported like an unreadable file
                }
            }
        }
    }
    if (!opened)
        bytes.clear();
    AdoptBytes(std::move(bytes));
    return opened;
}

void TMidiFile::ReadBytes(std::string_view bytes) {
    std::lock_guard lock(m_stepMutex);
    m_tracks.clear();
    m_faults.clear();
    m_trackCount = 0;
    try {
        const std::less<const char*> before;
        const bool ownBytes = !before(bytes.data(), m_bytes.data()) && before(bytes.data(), m_bytes.data() + m_bytes.size());
        if (ownBytes || m_bytes.capacity() > 2 * bytes.size() + (std::size_t{1} << 20))
            m_bytes = std::string(bytes);  // its own bytes again, or far more room than needed
        else
            m_bytes.assign(bytes.data(), bytes.size());  // the room of the last read serves again
    } catch (const std::bad_alloc&) {
        m_bytes = std::string();  // too large to hold a copy: nothing read
    }
    parse();
}

void TMidiFile::AdoptBytes(std::string&& bytes) {
    std::lock_guard lock(m_stepMutex);
    clear();
    m_bytes = std::move(bytes);
    parse();
}

void TMidiFile::clear() {
    m_tracks.clear();
    m_faults.clear();
    m_bytes.clear();
    m_bytes.shrink_to_fit();
    m_trackCount = 0;
}

TMidiTrack* TMidiFile::GetTrack(std::int32_t index) {
    if (index < 0 || static_cast<std::size_t>(index) >= m_tracks.size())
        return nullptr;
    return m_tracks[static_cast<std::size_t>(index)].get();
}

const TMidiTrack* TMidiFile::GetTrack(std::int32_t index) const {
    if (index < 0 || static_cast<std::size_t>(index) >= m_tracks.size())
        return nullptr;
    return m_tracks[static_cast<std::size_t>(index)].get();
}

void TMidiFile::parse() {
    const auto* bytes = reinterpret_cast<const unsigned char*>(m_bytes.data());
    const std::size_t size = m_bytes.size();
    std::size_t pos = 0;
    // A file that starts with a track chunk instead of a header yields one track.
    std::int32_t announced = 1;
    std::uint32_t tempo = 0;  // last valid tempo read; 0: none

    // Every event takes at least one byte of its track chunk, so the file size
    // bounds the number of events: the store is made that large, of which only
    // the part written is ever backed by memory. Should even the address space
    // not be had, a smaller start grows while reading.
    std::size_t room = size;
    if (!m_store.prepare(room * sizeof(TMidiEvent))) {
        room = size / 3 + 16;
        if (!m_store.prepare(room * sizeof(TMidiEvent)))
            room = 0;
    }
    EventSink sink{m_store, static_cast<TMidiEvent*>(m_store.data()), room == 0 ? 0 : m_store.size() / sizeof(TMidiEvent), 0};
    // Where each track's events start and end in the store; the tracks view them
    // once reading is done (the store may move while it grows).
    std::vector<std::size_t> bounds;
    // Events of a song this large go past the caches (see storeEvent); a small
    // song's stay there for whoever reads them next.
    const bool stream = size >= (std::size_t{1} << 20);

    std::vector<TrackNote> notes;
    m_foreign.clear();
    // A chunk's name is four printable characters; anything else is stray bytes.
    const auto chunkName = [](const unsigned char* id) {
        return std::all_of(id, id + 4, [](unsigned char c) { return c >= 0x20 && c < 0x7F; });
    };

    try {
        bounds.reserve(std::min<std::size_t>(size / 8 + 1, 1024));
        // Without a header chunk first, format, track count and division are not known.
        if (size > 0 && (size < 4 || std::memcmp(bytes, "MThd", 4) != 0))
            m_faults.push_back(ReadFault{ReadFaultKind::HeaderMissing, -1, 0, 0, 0});
        while (pos < size && static_cast<std::int64_t>(m_tracks.size()) < announced) {
            if (size - pos < 8) {
                // Chunk head cut short: reading ends. When it is the head of an
                // announced track, that track is lost and the file is damaged;
                // other stray bytes at the end are left alone.
                const std::size_t rest = size - pos;
                if (std::memcmp(bytes + pos, "MTrk", std::min<std::size_t>(rest, 4)) == 0)
                    m_faults.push_back(ReadFault{ReadFaultKind::ChunkCutShort,
                                                 static_cast<std::int32_t>(m_tracks.size()), pos, 0, 0});
                break;
            }
            const std::size_t head = pos;
            const unsigned char* id = bytes + pos;
            std::uint32_t length = be32(bytes + pos + 4);
            pos += 8;
            const bool isTrack = std::memcmp(id, "MTrk", 4) == 0;
            std::uint32_t missing = 0;
            if (length > size - pos) {
                // Chunk data cut short by the end of the file: a track keeps the
                // events before the cut; any other chunk is dropped. Reading ends.
                if (!isTrack) {
                    if (std::memcmp(id, "MThd", 4) != 0 && chunkName(id))
                        m_faults.push_back(ReadFault{ReadFaultKind::ForeignChunkCutShort, -1, head, 0,
                                                     static_cast<std::uint32_t>(length - (size - pos))});
                    break;
                }
                missing = static_cast<std::uint32_t>(length - (size - pos));
                length = static_cast<std::uint32_t>(size - pos);
            }
            const std::size_t begin = pos;
            pos += length;

            if (std::memcmp(id, "MThd", 4) == 0) {
                // Only the fields the chunk actually holds are taken.
                const unsigned char* h = bytes + begin;
                if (length >= 2 && h[1] <= 2)
                    m_format = h[1];
                if (length >= 4)
                    announced = (std::int32_t{h[2]} << 8) | h[3];
                if (length >= 6)
                    m_division = (std::int32_t{h[4]} << 8) | h[5];
                if (length < 6)
                    m_faults.push_back(ReadFault{ReadFaultKind::HeaderShort, -1, head, 0, length});
                else if ((m_division & 0x8000) != 0)
                    m_faults.push_back(ReadFault{ReadFaultKind::SmpteDivision, -1, head, 0,
                                                 static_cast<std::uint32_t>(m_division)});
            } else if (isTrack) {
                m_tracks.push_back(std::make_unique<TMidiTrack>(this));
                bounds.push_back(sink.count);
                const std::size_t first = sink.count;
                notes.clear();
                const TrackStop stop =
                    stream ? parseTrack<true>(*m_tracks.back(), sink, bytes + begin, length, tempo, notes)
                           : parseTrack<false>(*m_tracks.back(), sink, bytes + begin, length, tempo, notes);
                const auto trackIndex = static_cast<std::int32_t>(m_tracks.size() - 1);
                const auto kept = static_cast<std::int32_t>(sink.count - first);
                for (const TrackNote& note : notes)
                    m_faults.push_back(ReadFault{note.kind, trackIndex, begin + note.offset, note.eventsBefore,
                                                 note.detail});
                // An event cut off where the file ends is part of the cut, not a
                // fault of its own.
                if (stop.fault && !(missing > 0 && stop.kind == ReadFaultKind::EventCutShort))
                    m_faults.push_back(ReadFault{stop.kind, trackIndex, begin + stop.offset, kept, stop.detail});
                if (missing > 0)
                    m_faults.push_back(ReadFault{ReadFaultKind::ChunkCutShort, trackIndex, head, kept, missing});
            }
            else {
                // Any other identifier: a foreign chunk, not read but kept in
                // mind so writing can copy it through.
                m_foreign.push_back(ForeignChunk{head, std::uint64_t{length} + 8,
                                                 static_cast<std::int32_t>(m_tracks.size())});
            }
        }
        // Track chunks beyond the count the header announces are not read; say
        // how many there are.
        if (static_cast<std::int64_t>(m_tracks.size()) >= announced) {
            std::uint32_t extra = 0;
            std::size_t firstExtra = 0;
            for (std::size_t at = pos; size - at >= 8;) {
                const std::uint64_t next = at + 8 + std::uint64_t{be32(bytes + at + 4)};
                const bool extraTrack = std::memcmp(bytes + at, "MTrk", 4) == 0;
                if (extraTrack && extra++ == 0)
                    firstExtra = at;
                // A foreign chunk after the last track (stray bytes at the end are
                // no chunk: its name must be four printable characters).
                const bool foreign = !extraTrack && chunkName(bytes + at);
                if (next > size) {
                    if (foreign)
                        m_faults.push_back(ReadFault{ReadFaultKind::ForeignChunkCutShort, -1, at, 0,
                                                     static_cast<std::uint32_t>(next - size)});
                    break;
                }
                if (foreign)
                    m_foreign.push_back(ForeignChunk{at, next - at, static_cast<std::int32_t>(m_tracks.size())});
                at = static_cast<std::size_t>(next);
            }
            if (extra > 0)
                m_faults.push_back(ReadFault{ReadFaultKind::ExtraTrackChunks, -1, firstExtra, 0, extra});
        }
    } catch (const std::bad_alloc&) {
        // Out of memory in the middle of a track: like any other fault, what was
        // read stays (the track being read keeps the events it got).
        try {
            m_faults.push_back(ReadFault{ReadFaultKind::OutOfMemory,
                                         static_cast<std::int32_t>(m_tracks.size()) - 1, pos, 0, 0});
        } catch (const std::bad_alloc&) {
        }
    }
    if (bounds.size() < m_tracks.size())
        m_tracks.pop_back();  // no room to note where it starts: taken as not read
    for (std::size_t t = 0; t < m_tracks.size(); ++t) {
        const std::size_t first = bounds[t];
        const std::size_t last = t + 1 < bounds.size() ? bounds[t + 1] : sink.count;
        m_tracks[t]->Events.view(sink.data + first, last - first);
    }
    m_store.used(sink.count * sizeof(TMidiEvent));
    m_trackCount = static_cast<std::int32_t>(m_tracks.size());

    // The last tempo read decides; without one the file format's default of
    // 500000 us per quarter note (120 BPM) holds.
    const std::uint32_t usPerQuarter = tempo != 0 ? tempo : 500000;
    m_bpm.store(static_cast<std::int32_t>(60000000u / usPerQuarter));
    m_usPerTick.store(m_division > 0 ? static_cast<double>(usPerQuarter) / m_division : 0.0);
}

// ---- TMidiFile: playback -----------------------------------------------------------

void TMidiFile::MidiEvent(const TMidiEvent&) {}

bool TMidiFile::startTimer() {
    if (m_ownThread)
        m_thread->start();
    return m_timer->start(kTimerPeriodMs, [this] { timerTick(); });
}

void TMidiFile::timerTick() {
    if (!m_playing.load(std::memory_order_acquire))
        return;
    const std::uint32_t elapsed = m_clock->nowMs() - m_startTickCount.load();
    const std::int32_t e = static_cast<std::int32_t>(elapsed);
    const std::uint32_t generation = m_generation.load();
    m_thread->post(e, generation);
}

void TMidiFile::StartPlay() {
    std::lock_guard lock(m_stepMutex);
    m_generation.fetch_add(1);
    for (auto& track : m_tracks)
        track->PlayIndex = 0;
    if (m_dueTimed) {
        anchorClock(0);
        m_playTicks.store(0.0);
        m_exactMs.store(0.0);
        m_playMs.store(0, std::memory_order_release);
        m_playing.store(true, std::memory_order_release);
        m_thread->start();
        m_thread->wake();
        return;
    }
    m_startTickCount.store(m_clock->nowMs());
    m_playing.store(true, std::memory_order_release);
    startTimer();
    m_playTicks.store(0.0);
    m_exactMs.store(0.0);
    m_playMs.store(0, std::memory_order_release);
}

void TMidiFile::ContinuePlay() {
    if (m_dueTimed) {
        std::lock_guard lock(m_stepMutex);
        const std::int32_t ms = m_playMs.load();
        anchorClock(ms);
        m_exactMs.store(ms);
        m_playing.store(true, std::memory_order_release);
        m_thread->start();
        m_thread->wake();
        return;
    }
    m_startTickCount.store(m_clock->nowMs() - static_cast<std::uint32_t>(m_playMs.load()));
    m_exactMs.store(m_playMs.load());
    m_playing.store(true, std::memory_order_release);
    startTimer();
}

void TMidiFile::StopPlay() {
    const bool wasPlaying = m_playing.exchange(false, std::memory_order_acq_rel);
    if (m_dueTimed) {
        // The clock stands at the moment of the stop, as a step every millisecond
        // would have left it; a stop from the hook is the time of its own step.
        if (wasPlaying && !m_thread->isCurrent()) {
            std::lock_guard lock(m_stepMutex);
            advanceClock(exactPlayMs());
        }
        m_thread->wake();
    }
    m_timer->stop();
}

std::int32_t TMidiFile::GetPlayMs() const {
    if (m_dueTimed && m_playing.load(std::memory_order_acquire)) {
        const double usPerTick = m_usPerTick.load();
        // Without a usable tempo the clock does not run, as a step would not.
        if (usPerTick > 0.0 && std::isfinite(usPerTick))
            return std::max(m_playMs.load(std::memory_order_acquire), nearestWholeMs(exactPlayMs()));
    }
    return m_playMs.load(std::memory_order_acquire);
}

void TMidiFile::PlayUpTo(std::int32_t ticks, std::int32_t ms) {
    std::lock_guard lock(m_stepMutex);
    m_generation.fetch_add(1);
    for (auto& track : m_tracks)
        track->PlayUntil(ticks);
    m_playTicks.store(static_cast<double>(ticks));
    m_exactMs.store(ms);
    m_playMs.store(ms, std::memory_order_release);
}

void TMidiFile::SetBpm(std::uint32_t bpm) {
    // 0, and values so large that the tempo would be 0, leave the clock alone.
    if (bpm == 0 || bpm > 60000000u || static_cast<std::int64_t>(bpm) == m_bpm.load())
        return;
    SetTempo(60000000u / bpm);
}

void TMidiFile::SetTempo(std::uint32_t usPerQuarter) {
    if (usPerQuarter == 0)
        return;
    // A change by the user counts from this moment: the time since the last step
    // still runs at the old rate. The hook's change counts from its step.
    const bool fromOutside = m_dueTimed && m_playing.load() && !m_thread->isCurrent();
    std::unique_lock lock(m_stepMutex, std::defer_lock);
    if (fromOutside) {
        lock.lock();
        advanceClock(exactPlayMs());
    }
    m_bpm.store(static_cast<std::int32_t>(60000000u / usPerQuarter));
    m_usPerTick.store(m_division > 0 ? static_cast<double>(usPerQuarter) / m_division : 0.0);
    if (fromOutside)
        m_thread->wake();
}

bool TMidiFile::ClockStep(std::int32_t elapsedMs) { return clockStep(elapsedMs, true); }

bool TMidiFile::clockStepAt(double elapsedMs) { return clockStep(elapsedMs, false); }

bool TMidiFile::clockStep(double elapsedMs, bool fromWholeMs) {
    std::lock_guard lock(m_stepMutex);
    const double usPerTick = m_usPerTick.load();
    if (!(usPerTick > 0.0) || !std::isfinite(usPerTick))
        return false;
    const double from = fromWholeMs ? static_cast<double>(m_playMs.load()) : m_exactMs.load();
    const double playTicks = m_playTicks.load() + (elapsedMs - from) * 1000.0 / usPerTick;
    if (!std::isfinite(playTicks))
        return false;
    m_playTicks.store(playTicks);
    const std::int32_t due = roundHalfEven(playTicks);
    for (auto& track : m_tracks)
        track->PlayUntil(due);
    m_exactMs.store(elapsedMs);
    m_playMs.store(nearestWholeMs(elapsedMs), std::memory_order_release);
    return true;
}

void TMidiFile::advanceClock(double elapsedMs) {
    std::lock_guard lock(m_stepMutex);
    const double usPerTick = m_usPerTick.load();
    if (!(usPerTick > 0.0) || !std::isfinite(usPerTick) || !(elapsedMs > m_exactMs.load()))
        return;
    const double playTicks = m_playTicks.load() + (elapsedMs - m_exactMs.load()) * 1000.0 / usPerTick;
    if (!std::isfinite(playTicks))
        return;
    m_playTicks.store(playTicks);
    m_exactMs.store(elapsedMs);
    m_playMs.store(nearestWholeMs(elapsedMs), std::memory_order_release);
}

double TMidiFile::exactPlayMs() const {
    return static_cast<double>(steadyNs() - m_startNs.load()) / 1e6;
}

void TMidiFile::anchorClock(std::int32_t playMs) {
    // Play time 0 falls on a whole value of the millisecond counter (SteadyClock's
    // reading now, less `playMs`), so StartTickCount names it exactly.
    const std::int64_t counter = (steadyNs() + 500'000) / 1'000'000;
    const std::int64_t zero = counter - playMs;
    m_startTickCount.store(static_cast<std::uint32_t>(static_cast<std::uint64_t>(zero)));
    m_startNs.store(zero * 1'000'000);
}

std::chrono::steady_clock::time_point TMidiFile::stepWhenDue() {
    using Clock = std::chrono::steady_clock;
    // Nothing to wait for: a wake() comes first (a start, a tempo, the end).
    const auto idle = Clock::now() + std::chrono::hours(1);
    std::lock_guard lock(m_stepMutex);
    if (!m_playing.load(std::memory_order_acquire))
        return idle;
    const double now = exactPlayMs();
    if (now > m_exactMs.load())
        clockStepAt(now);
    const double usPerTick = m_usPerTick.load();
    if (!m_playing.load(std::memory_order_acquire) || !(usPerTick > 0.0) || !std::isfinite(usPerTick))
        return idle;
    const double playTicks = m_playTicks.load();
    const std::int32_t passed = roundHalfEven(playTicks);
    std::int64_t next = std::numeric_limits<std::int64_t>::max();
    for (const auto& track : m_tracks) {
        const std::size_t index = static_cast<std::size_t>(std::max(track->PlayIndex, 0));
        if (index >= track->Events.size())
            continue;
        const std::int32_t tick = track->Events[index].Ticks;
        // Due and still waiting: the hook refused it; offered again in a millisecond.
        if (tick < passed)
            return Clock::now() + std::chrono::milliseconds(1);
        next = std::min<std::int64_t>(next, tick);
    }
    if (next == std::numeric_limits<std::int64_t>::max())
        return idle;
    // An event at tick N goes in the first step whose position rounds above N,
    // i.e. from N + 0.5 ticks on (at exactly the half only for odd N: halves go
    // to even); the clock runs at UsPerTick until then.
    const double dueMs = m_exactMs.load() + (static_cast<double>(next) + 0.5 - playTicks) * usPerTick / 1000.0;
    const double dueNs = std::ceil(dueMs * 1e6) + static_cast<double>(m_startNs.load());
    const std::int64_t soonest = steadyNs() + 1000;
    if (!(dueNs < 9.0e18))
        return idle;
    return Clock::time_point(std::chrono::nanoseconds(std::max(static_cast<std::int64_t>(dueNs), soonest)));
}

void TMidiFile::runTimerMessage(std::int32_t elapsedMs, std::uint32_t generation) {
    if (generation != m_generation.load())
        return;  // posted before the clock was set back or moved: stale
    ClockStep(elapsedMs);
}

bool TMidiFile::ProcessTimerMessage() {
    std::int32_t elapsed = 0;
    std::uint32_t generation = 0;
    if (!m_thread->take(elapsed, generation))
        return false;
    runTimerMessage(elapsed, generation);
    return true;
}

void TMidiFile::ShutdownPlayback() {
    m_playing.store(false, std::memory_order_release);
    m_timer->stop();
    m_thread->terminate();
}

} // namespace versilla::core
