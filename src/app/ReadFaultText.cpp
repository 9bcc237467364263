/*
 * Turns a list of read faults into localized text with one line per fault. lineMessage picks the
 * message-table entry for the fault's kind, and detailText formats the fault's detail value.
 * readFaultLines then fills the message's %1 to %4 placeholders with the track, offset, events
 * kept and detail.
 */
#include "app/ReadFaultText.h"

#include "app/Localizer.h"
#include "app/Text.h"
#include "core/MessageId.h"

namespace versilla::app {

namespace {

MessageId lineMessage(const core::ReadFault& fault) {
    using K = core::ReadFaultKind;
    switch (fault.kind) {
    // A cut-short chunk uses 1/102 when detail is positive and 1/103 otherwise.
    case K::ChunkCutShort: return fault.detail > 0 ? MessageId{1, 102} : MessageId{1, 103};
    case K::EventCutShort: return MessageId{1, 104};
    case K::MissingStatus: return MessageId{1, 105};
    case K::UnexpectedStatus: return MessageId{1, 106};
    case K::QuantityTooLarge: return MessageId{1, 107};
    case K::OutOfMemory: return MessageId{1, 108};
    case K::ExtraTrackChunks: return MessageId{1, 154};
    case K::HeaderMissing:
    case K::HeaderShort: return MessageId{1, 155};
    case K::OverlongQuantity: return MessageId{1, 156};
    case K::EventsAfterEnd: return MessageId{1, 157};
    case K::ZeroTempo: return MessageId{1, 158};
    case K::SmpteDivision: return MessageId{1, 159};
    case K::SystemMessage: return MessageId{1, 210};
    case K::ForeignChunkCutShort: return MessageId{1, 211};
    }
    return MessageId{1, 104};
}

QString detailText(const core::ReadFault& fault) {
    using K = core::ReadFaultKind;
    if (fault.kind == K::SmpteDivision)
        return QStringLiteral("%1 / %2").arg(256 - ((fault.detail >> 8) & 0xFF)).arg(fault.detail & 0xFF);
    if (fault.kind == K::MissingStatus || fault.kind == K::UnexpectedStatus || fault.kind == K::SystemMessage)
        return QStringLiteral("0x") + QStringLiteral("%1").arg(fault.detail & 0xFF, 2, 16, QLatin1Char('0')).toUpper();
    return QString::number(fault.detail);
}

} // namespace

std::string readFaultLines(const Localizer& localizer, const core::ReadFaults& faults) {
    QString out;
    for (const core::ReadFault& fault : faults) {
        const MessageId id = lineMessage(fault);
        QString line = localizer.message(id.group, id.number).text;
        // Tracks are counted from 1 for display; a negative track shows as "-".
        line.replace(QStringLiteral("%1"), fault.track >= 0 ? QString::number(fault.track + 1) : QStringLiteral("-"));
        line.replace(QStringLiteral("%2"), QString::number(fault.offset));
        line.replace(QStringLiteral("%3"), QString::number(fault.eventsKept));
        line.replace(QStringLiteral("%4"), detailText(fault));
        // The newline goes before each line, so a non-empty result starts with one, and an empty
        // fault list gives an empty string.
        out += QLatin1Char('\n');
        out += line;
    }
    return fromQString(out);
}

} // namespace versilla::app
