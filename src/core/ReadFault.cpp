/*
 * Turns ReadFault records into text. faultKindName gives each kind a fixed machine name.
 * describeFault builds one English line from a fault's track, offset, kind and detail.
 * faultKeepsReading picks out the kinds after which reading went on; describeFault uses it to
 * decide whether to add the count of events kept.
 */
#include "core/ReadFault.h"

#include <cstdio>

namespace versilla::core {

std::string_view faultKindName(ReadFaultKind kind) {
    switch (kind) {
    case ReadFaultKind::ChunkCutShort: return "chunk-cut-short";
    case ReadFaultKind::EventCutShort: return "event-cut-short";
    case ReadFaultKind::MissingStatus: return "missing-status";
    case ReadFaultKind::UnexpectedStatus: return "unexpected-status";
    case ReadFaultKind::QuantityTooLarge: return "quantity-too-large";
    case ReadFaultKind::OutOfMemory: return "out-of-memory";
    case ReadFaultKind::ExtraTrackChunks: return "extra-track-chunks";
    case ReadFaultKind::HeaderMissing: return "header-missing";
    case ReadFaultKind::HeaderShort: return "header-short";
    case ReadFaultKind::OverlongQuantity: return "overlong-quantity";
    case ReadFaultKind::EventsAfterEnd: return "events-after-end-of-track";
    case ReadFaultKind::ZeroTempo: return "zero-tempo";
    case ReadFaultKind::SmpteDivision: return "smpte-division";
    case ReadFaultKind::SystemMessage: return "system-message";
    case ReadFaultKind::ForeignChunkCutShort: return "foreign-chunk-cut-short";
    }
    // Reached only for a value outside the listed enumerators, such as a number cast in from a
    // newer file of faults.
    return "unknown";
}

bool faultKeepsReading(ReadFaultKind kind) {
    // These three kinds are the ones read past. Every other kind ends the track, or the file's
    // reading, where it occurs.
    return kind == ReadFaultKind::OverlongQuantity || kind == ReadFaultKind::ZeroTempo ||
           kind == ReadFaultKind::SystemMessage;
}

std::string describeFault(const ReadFault& fault) {
    std::string out;
    // track is stored from 0 and shown from 1, so index 1 at offset 1234 reads "track 2, byte
    // 1234: ". A fault outside any track (-1) gets no track prefix.
    if (fault.track >= 0)
        out += "track " + std::to_string(fault.track + 1) + ", ";
    out += "byte " + std::to_string(fault.offset) + ": ";
    char byteText[8];
    // Only the low byte of detail is shown, as two uppercase hex digits. Eight characters hold
    // "0x", the two digits and the terminator.
    std::snprintf(byteText, sizeof byteText, "0x%02X", static_cast<unsigned>(fault.detail & 0xFF));
    switch (fault.kind) {
    case ReadFaultKind::ChunkCutShort:
        // A detail of 0 means the chunk's head itself was cut, so its length, and the bytes it
        // lacks, are unknown.
        if (fault.detail > 0)
            out += "the file ends " + std::to_string(fault.detail) + " bytes before the end of the track chunk";
        else
            out += "the file ends inside the head of a track chunk";
        break;
    case ReadFaultKind::EventCutShort:
        out += "an event runs past the end of the track chunk";
        break;
    case ReadFaultKind::MissingStatus:
        out += std::string("data byte ") + byteText + " where a status byte is needed";
        break;
    case ReadFaultKind::UnexpectedStatus:
        out += std::string("status byte ") + byteText + " where a data byte is needed";
        break;
    case ReadFaultKind::QuantityTooLarge:
        out += "a delta time or length too large to read";
        break;
    case ReadFaultKind::OutOfMemory:
        out += "no memory left to read the track";
        break;
    case ReadFaultKind::ExtraTrackChunks:
        // The wording follows the count: a detail of 1 gives "1 track chunk follows", and 3 gives
        // "3 track chunks follow".
        out += std::to_string(fault.detail) + (fault.detail == 1 ? " track chunk follows" : " track chunks follow") +
               " beyond the number the header announces; not read";
        break;
    case ReadFaultKind::HeaderMissing:
        out += "the file does not begin with a header chunk; format, track count and division are unknown";
        break;
    case ReadFaultKind::HeaderShort:
        out += "the header chunk holds " + std::to_string(fault.detail) +
               " bytes instead of 6; the fields it lacks are unknown";
        break;
    case ReadFaultKind::OverlongQuantity:
        out += "a delta time or length takes " + std::to_string(fault.detail) + " bytes, more than the 4 allowed";
        break;
    case ReadFaultKind::EventsAfterEnd:
        out += std::to_string(fault.detail) + " bytes follow the end of the track inside its chunk; not read";
        break;
    case ReadFaultKind::ZeroTempo:
        out += "a tempo of 0 is ignored; the tempo before it stays";
        break;
    case ReadFaultKind::SystemMessage:
        out += std::string("system message ") + byteText + " inside the track; passed over";
        break;
    case ReadFaultKind::ForeignChunkCutShort:
        out += "the file ends " + std::to_string(fault.detail) +
               " bytes before the end of a chunk that holds no track; the chunk is left out";
        break;
    case ReadFaultKind::SmpteDivision: {
        // The high byte of an SMPTE division is the negative frame rate in two's complement. For
        // division 0xE728 the high byte is 0xE7 (231), so 256 - 231 = 25 frames per second, and
        // the low byte 0x28 gives 40 ticks per frame.
        const unsigned fps = 256 - ((fault.detail >> 8) & 0xFF);
        out += "the time base is SMPTE (" + std::to_string(fps) + " frames per second, " +
               std::to_string(fault.detail & 0xFF) +
               " ticks per frame), not ticks per quarter note; times in quarter notes would be wrong";
        break;
    }
    }
    // The kept count is added only when a fault inside a track ended its reading. An eventsKept of
    // 1 ends the line with "; 1 event kept", while a ZeroTempo note gets no count at all.
    if (fault.track >= 0 && !faultKeepsReading(fault.kind))
        out += "; " + std::to_string(fault.eventsKept) + (fault.eventsKept == 1 ? " event kept" : " events kept");
    return out;
}

} // namespace versilla::core
