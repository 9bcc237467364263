/*
 * Snaps times to the starts of melody notes and carries out re-timing taps over lyric rows.
 * snapNote finds the nearest note start within the tolerance. snapTime and snapTick build on it to
 * give both a time and a tick, taking both from the note when one is found. RetimeRun::tap snaps
 * with a lower bound at the previous row's tick, then shifts the syllable, a line-break row that
 * follows it and every later row, and writes them in one bulk pass through rewriteRows.
 */
#include "song/Retime.h"

#include "core/TimeText.h"
#include "lyrics/Marks.h"
#include "lyrics/WordCommands.h"

#include <algorithm>
#include <cstdlib>

namespace versilla::song {

// Scans every note, so the list need not be sorted, and measures distance in ms through the tempo
// list; the strict less-than keeps the first note in list order on a tie. Example: starts at 1000
// and 1100 ms, time 1060, tolerance 120: distances 60 and 40 pick the second; with tolerance 30
// none qualifies.
std::optional<std::size_t> snapNote(const MelodyNoteList& notes, const TempoList& tempo, std::int32_t ms,
                                    std::int32_t toleranceMs, std::int32_t afterTick) {
    if (toleranceMs < 1)
        return std::nullopt;
    std::optional<std::size_t> best;
    std::int64_t bestDistance = 0;
    for (std::size_t i = 0; i < notes.size(); ++i) {
        if (notes[i].tick <= afterTick)
            continue;
        const std::int64_t distance = std::llabs(std::int64_t{ticksToMs(tempo, notes[i].tick)} - ms);
        if (distance > toleranceMs)
            continue;
        if (!best || distance < bestDistance) {
            best = i;
            bestDistance = distance;
        }
    }
    return best;
}

SnappedTime snapTime(const MelodyNoteList& notes, const TempoList& tempo, std::int32_t ms,
                     std::int32_t toleranceMs, std::int32_t afterTick) {
    SnappedTime out;
    out.note = snapNote(notes, tempo, ms, toleranceMs, afterTick);
    // A snapped time takes the note's tick and converts it back to ms, so ms and tick agree;
    // otherwise the given ms stays and the tick is derived from it.
    if (out.note) {
        out.tick = notes[*out.note].tick;
        out.ms = ticksToMs(tempo, out.tick);
    } else {
        out.ms = ms;
        out.tick = msToTicks(tempo, ms);
    }
    return out;
}

SnappedTime snapTick(const MelodyNoteList& notes, const TempoList& tempo, std::int32_t tick,
                     std::int32_t toleranceMs) {
    SnappedTime out;
    // Snaps with no lower bound on the notes; when nothing snaps, the given tick is kept as it is
    // rather than being recomputed from the ms.
    const std::int32_t ms = ticksToMs(tempo, tick);
    out.note = snapNote(notes, tempo, ms, toleranceMs);
    out.tick = out.note ? notes[*out.note].tick : tick;
    out.ms = out.note ? ticksToMs(tempo, out.tick) : ms;
    return out;
}

std::vector<int> syllablePositions(const std::vector<lyrics::Row>& rows) {
    std::vector<int> out;
    for (std::size_t i = 0; i < rows.size(); ++i)
        if (rows[i].text != lyrics::kLineBreakText)
            out.push_back(static_cast<int>(i));
    return out;
}

RetimeTap RetimeRun::tap(lyrics::AssignmentList& list, const TempoList& tempo, std::int32_t tapMs,
                         const MelodyNoteList* notes, std::int32_t toleranceMs) {
    RetimeTap out;
    out.syllable = m_next;
    if (list.isEditing()) {
        out.kind = RetimeTap::Kind::Refused;
        out.refusal = Refusal{MessageId{1, 90}, " (a row is in edit state)", "", PromptIcon::Error};
        return out;
    }
    const std::vector<lyrics::Row> rows = list.rows();
    const std::vector<int> syllables = syllablePositions(rows);
    // m_next counts syllables only, so it is mapped through syllablePositions to a list position.
    if (m_next >= static_cast<int>(syllables.size())) {
        out.kind = RetimeTap::Kind::PastEnd;
        return out;
    }
    const std::size_t target = static_cast<std::size_t>(syllables[static_cast<std::size_t>(m_next)]);

    // The row before the syllable bounds the tap: rows keep their order.
    const lyrics::Row* before = target > 0 ? &rows[target - 1] : nullptr;
    // This check runs before the negative test, so a negative tap that follows a row at 0 ms or
    // later is refused as out of order.
    if (before && tapMs < before->zeit) {
        out.kind = RetimeTap::Kind::Refused;
        out.refusal = Refusal{MessageId{21, 1}, " " + core::MsToTimeText(tapMs), "", PromptIcon::Warning};
        return out;
    }
    if (tapMs < 0) {
        out.kind = RetimeTap::Kind::Refused;
        out.refusal = Refusal{MessageId{1, 47}, " (< 0 ms)", "", PromptIcon::Error};
        return out;
    }
    // Snap only onto a note after the row before, so two syllables never share
    // a note through snapping.
    const SnappedTime landed =
        notes ? snapTime(*notes, tempo, tapMs, toleranceMs,
                         before ? before->gesticks : std::numeric_limits<std::int32_t>::min())
              : snapTime({}, tempo, tapMs, 0);
    // Example: the syllable stood at 10000 ms and the tap lands at 10250 ms, so the offset is 250
    // and each later row moves 250 ms later, with its tick recomputed from the new time.
    const std::int32_t offset = landed.ms - rows[target].zeit;

    // Its line-break row goes with it; every later row moves by the offset.
    std::size_t carriedFrom = target + 1;
    std::vector<lyrics::Row> changed;
    std::vector<lyrics::Row> originals;
    lyrics::Row syllable = rows[target];
    syllable.zeit = landed.ms;
    syllable.gesticks = landed.tick;
    syllable.strzeit = core::MsToTimeText(landed.ms);
    changed.push_back(syllable);
    originals.push_back(rows[target]);
    // The line-break row takes the syllable's exact time and tick rather than the offset, and it
    // is not counted in moved.
    if (carriedFrom < rows.size() && rows[carriedFrom].text == lyrics::kLineBreakText) {
        lyrics::Row lineBreak = rows[carriedFrom];
        lineBreak.zeit = syllable.zeit;
        lineBreak.gesticks = syllable.gesticks;
        lineBreak.strzeit = syllable.strzeit;
        changed.push_back(lineBreak);
        originals.push_back(rows[carriedFrom]);
        ++carriedFrom;
    }
    // Zero when the save context supplies no song-length callback.
    const std::int32_t songLength = list.saveContext().songLengthMs ? list.saveContext().songLengthMs() : 0;
    int moved = 0;
    if (offset != 0) {
        for (std::size_t i = carriedFrom; i < rows.size(); ++i) {
            lyrics::Row r = rows[i];
            r.zeit = rows[i].zeit + offset;
            r.gesticks = msToTicks(tempo, r.zeit);
            r.strzeit = core::MsToTimeText(r.zeit);
            // A single row at or past the end refuses the whole tap before anything is written.
            if (r.zeit >= songLength) {
                out.kind = RetimeTap::Kind::Refused;
                out.refusal = Refusal{MessageId{1, 47}, "", "ZEIT", PromptIcon::Error};
                return out;
            }
            changed.push_back(r);
            originals.push_back(rows[i]);
            ++moved;
        }
    }
    if (landed.ms >= songLength) {
        out.kind = RetimeTap::Kind::Refused;
        out.refusal = Refusal{MessageId{1, 47}, "", "ZEIT", PromptIcon::Error};
        return out;
    }

    // The caller's bulk mark is saved and put back after the write.
    lyrics::ListMarks& marks = list.marks();
    const bool bulk = marks.bulkUpdate;
    marks.bulkUpdate = true;
    list.beginBulk();
    // Record order while the times change, so no row moves under the pass.
    (void)list.setIndexActive(false);
    std::optional<Refusal> refusal = lyrics::rewriteRows(list, changed, originals);
    (void)list.setIndexActive(true);
    list.endBulk();
    marks.bulkUpdate = bulk;
    // The syllable's row becomes current even when rewriteRows refuses.
    const int position = list.positionOfRecNo(syllable.recNo);
    if (position >= 0)
        list.setCurrentPosition(position);
    if (refusal) {
        out.kind = RetimeTap::Kind::Refused;
        out.refusal = std::move(refusal);
        return out;
    }
    out.position = position;
    out.ms = landed.ms;
    out.tick = landed.tick;
    out.snapped = landed.note.has_value();
    out.moved = moved;
    // Only a written tap advances the run; refusals and PastEnd leave m_next in place, so the next
    // tap tries the same syllable again.
    ++m_next;
    ++m_retimed;
    return out;
}

} // namespace versilla::song
