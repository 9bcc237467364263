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
    }
    return "unknown";
}

std::string describeFault(const ReadFault& fault) {
    std::string out;
    if (fault.track >= 0)
        out += "track " + std::to_string(fault.track + 1) + ", ";
    out += "byte " + std::to_string(fault.offset) + ": ";
    char byteText[8];
    std::snprintf(byteText, sizeof byteText, "0x%02X", static_cast<unsigned>(fault.detail & 0xFF));
    switch (fault.kind) {
    case ReadFaultKind::ChunkCutShort:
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
    }
    if (fault.track >= 0)
        out += "; " + std::to_string(fault.eventsKept) + (fault.eventsKept == 1 ? " event kept" : " events kept");
    return out;
}

} // namespace versilla::core
