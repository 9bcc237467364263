/*
 * Applies the staff view's edits to the assignment list and keeps the workspace's row snapshot in
 * step with it. Each public function maps a snapshot entry to a list position through its record
 * number. It saves through saveAt or appendRow while BulkMark holds the bulk-update mark, then
 * retakes or patches the snapshot and makes the row current again by record number rather than by
 * the old position. A refused save is cancelled and its refusal is returned to the caller rather
 * than shown. The write/undo and list-changed marks are set afterwards and announced through
 * notifyMarksChanged.
 */
#include "staff/StaffEditor.h"

#include "core/TimeText.h"
#include "lyrics/AssignmentList.h"
#include "song/TempoList.h"
#include "song/Workspace.h"

#include <functional>

namespace versilla::staff {

namespace {

// The staff writes rows with the bulk-update mark: the tick it computed stays
// exact and the save leaves the buttons to the caller.
class BulkMark {
public:
    // Sets the bulk-update mark for the object's lifetime; the destructor puts back the earlier
    // value on every exit, including the early returns on refusal.
    explicit BulkMark(lyrics::AssignmentList& list) : m_list(list), m_before(list.marks().bulkUpdate) {
        m_list.marks().bulkUpdate = true;
    }
    ~BulkMark() { m_list.marks().bulkUpdate = m_before; }
    // Not copyable, so the mark is restored exactly once.
    BulkMark(const BulkMark&) = delete;
    BulkMark& operator=(const BulkMark&) = delete;

private:
    lyrics::AssignmentList& m_list;
    bool m_before;
};

// Out-of-range rows and entries without a positive record number give -1, which callers treat as
// nothing to do.
int positionOfEntry(const song::Workspace& ws, int row) {
    const lyrics::RowSnapshot& snapshot = ws.rowSnapshot();
    if (row < 0 || row >= static_cast<int>(snapshot.size())) return -1;
    const std::int32_t recNo = snapshot[static_cast<std::size_t>(row)].recNo;
    return recNo > 0 ? ws.list().positionOfRecNo(static_cast<std::uint32_t>(recNo)) : -1;
}

// Goes to `pos`, changes the row with `change` and saves it; a refused save is
// thrown away so the list stays as stored.
std::optional<Refusal> saveAt(lyrics::AssignmentList& list, int pos, const std::function<void()>& change) {
    // A missing position or an edit that cannot begin is reported as a refusal instead of being
    // skipped silently.
    if (!list.setCurrentPosition(pos) || !list.edit()) {
        Refusal r;
        r.message = MessageId{1, 90};
        r.appendText = " (row not found)";
        return r;
    }
    change();
    // post returns a refusal when the save rejects the row; cancel then drops the changed fields.
    auto refusal = list.post();
    if (refusal) list.cancel();
    return refusal;
}

// The mark is announced at once so the write and undo buttons follow it.
void enableWriteUndo(lyrics::AssignmentList& list, bool on) {
    list.marks().writeUndoEnabled = on;
    list.notifyMarksChanged();
}

// Takes START from every row that holds it, in the snapshot and in the list.
std::optional<Refusal> clearStartWord(song::Workspace& ws) {
    lyrics::AssignmentList& list = ws.list();
    // Entries without a record number or list position are cleared only in the snapshot.
    for (lyrics::TLyrics& entry : ws.rowSnapshot()) {
        if (entry.start != 1) continue;
        entry.start = 0;
        const int pos = entry.recNo > 0 ? list.positionOfRecNo(static_cast<std::uint32_t>(entry.recNo)) : -1;
        if (pos < 0) continue;
        // The first refused save stops the loop and is returned; rows cleared before it stay
        // cleared.
        if (auto refusal = saveAt(list, pos, [&list] { list.setStart(0); })) return refusal;
    }
    return std::nullopt;
}

// `position` is -1 when the record number is no longer found, and the current row is then left
// unchanged.
void goToRecNo(lyrics::AssignmentList& list, std::uint32_t recNo, int& position) {
    position = list.positionOfRecNo(recNo);
    if (position >= 0) list.setCurrentPosition(position);
}

} // namespace

DropResult moveSyllable(song::Workspace& ws, int row, std::int32_t newTick) {
    DropResult result;
    lyrics::AssignmentList& list = ws.list();
    const int pos = positionOfEntry(ws, row);
    if (pos < 0) return result;
    // The row becomes current even when nothing is saved, so a drop on its own tick still selects
    // it.
    list.setCurrentPosition(pos);
    const lyrics::Row& current = list.row(pos);
    result.position = pos;
    // Same tick: the outcome stays Unchanged, with `position` filled in.
    if (newTick == current.gesticks) return result;
    // Negative ticks and ticks at or past the song's end tick are refused and nothing is saved.
    if (newTick < 0 || newTick >= ws.facts().endTick) {
        Refusal r;
        r.message = MessageId{1, 1};
        r.icon = PromptIcon::Information;
        result.outcome = DropOutcome::PastEnd;
        result.refusal = std::move(r);
        return result;
    }
    // The record number is read before the save so the row can be found again afterwards.
    const std::uint32_t recNo = current.recNo;
    const std::int32_t ms = song::ticksToMs(ws.tempoList(), newTick);
    {
        // The block ends BulkMark's scope, so takeSnapshot below runs with the earlier bulk-update
        // mark.
        BulkMark bulk(list);
        // Tick, time and time text are set together, all derived from newTick.
        if (auto refusal = saveAt(list, pos, [&] {
                list.setGesticks(newTick);
                list.setZeit(ms);
                list.setStrzeit(core::MsToTimeText(ms));
            })) {
            result.outcome = DropOutcome::Refused;
            result.refusal = std::move(refusal);
            return result;
        }
    }
    list.takeSnapshot(ws.rowSnapshot(), lyrics::SnapshotMode::Other);
    goToRecNo(list, recNo, result.position);
    enableWriteUndo(list, true);
    result.outcome = DropOutcome::Moved;
    return result;
}

std::optional<std::int32_t> startTimeOf(const song::Workspace& ws, int row) {
    const lyrics::RowSnapshot& snapshot = ws.rowSnapshot();
    if (row < 0 || row >= static_cast<int>(snapshot.size())) return std::nullopt;
    return snapshot[static_cast<std::size_t>(row)].zeit;
}

EditResult editSyllable(song::Workspace& ws, int row, const WordEntry& entry) {
    EditResult result;
    lyrics::AssignmentList& list = ws.list();
    const int pos = positionOfEntry(ws, row);
    if (pos < 0) return result;
    // The label text is copied before any change so it can be compared with the saved text at the
    // end.
    const std::string labelText = ws.rowSnapshot()[static_cast<std::size_t>(row)].text;
    // Both marks are kept so an edit that changes nothing can put them back.
    const bool changedBefore = list.marks().listChanged;
    const bool buttonsBefore = list.marks().writeUndoEnabled;
    list.setCurrentPosition(pos);

    std::string word = entry.word;
    while (!word.empty() && word.back() == ' ') word.pop_back();
    if (word.empty()) {
        // A failed removal returns its message, and the snapshot is left untouched.
        if (auto st = list.removeAt(pos); !st) {
            Refusal r;
            r.message = MessageId{1, 90};
            r.appendText = " " + st.message();
            result.refusal = std::move(r);
            return result;
        }
        // Deletion changes the number of entries, so the snapshot is retaken instead of patched.
        list.takeSnapshot(ws.rowSnapshot(), lyrics::SnapshotMode::AfterDelete);
        list.marks().listChanged = true;
        enableWriteUndo(list, true);
        result.deleted = true;
        return result;
    }

    const std::uint32_t recNo = list.row(pos).recNo;
    {
        BulkMark bulk(list);
        // clearStartWord clears this row too; the save below sets START 1 again, so only this row
        // holds it.
        if (entry.startWord) {
            if (auto refusal = clearStartWord(ws)) {
                result.refusal = std::move(refusal);
                return result;
            }
        }
        // The position is looked up again by record number after the saves made by clearStartWord.
        const int at = list.positionOfRecNo(recNo);
        if (auto refusal = saveAt(list, at, [&] {
                list.setText(word);
                list.setStart(entry.startWord ? 1 : 0);
                list.setMehrfach(entry.mehrfach);
            })) {
            result.refusal = std::move(refusal);
            return result;
        }
    }
    // The entry is patched in place rather than retaken; its text comes from the stored row, so
    // the label shows the word as saved.
    lyrics::TLyrics& snap = ws.rowSnapshot()[static_cast<std::size_t>(row)];
    snap.text = list.row(list.positionOfRecNo(recNo)).text;
    snap.start = entry.startWord ? 1 : 0;
    snap.mehrfach = entry.mehrfach;
    int position = -1;
    goToRecNo(list, recNo, position);

    list.marks().listChanged = true;
    list.marks().writeUndoEnabled = true;
    // Only the saved text and the earlier list-changed mark decide whether the previous marks come
    // back.
    if (snap.text == labelText && !changedBefore) {
        // Nothing that goes into the song changed: the marks stay as they were.
        list.marks().listChanged = false;
        list.marks().writeUndoEnabled = buttonsBefore;
    }
    list.notifyMarksChanged();
    return result;
}

AddResult addSyllable(song::Workspace& ws, std::int32_t tick, const WordEntry& entry, bool slotFree) {
    AddResult result;
    lyrics::AssignmentList& list = ws.list();
    // The list-changed mark is set even when no row is added or the save is refused.
    list.marks().listChanged = true;
    std::uint32_t recNo = 0;
    // Without a free slot nothing is saved, but the snapshot is still retaken (Other) and the
    // marks announced.
    if (slotFree) {
        BulkMark bulk(list);
        if (entry.startWord) {
            if (auto refusal = clearStartWord(ws)) {
                result.refusal = std::move(refusal);
                list.notifyMarksChanged();
                return result;
            }
        }
        const std::int32_t ms = song::ticksToMs(ws.tempoList(), tick);
        lyrics::Row row;
        row.text = entry.word;
        row.gesticks = tick;
        row.zeit = ms;
        row.strzeit = core::MsToTimeText(ms);
        row.start = entry.startWord ? 1 : 0;
        row.mehrfach = entry.mehrfach;
        const std::int32_t perEighth = ws.facts().ticksPerEighth;
        // ACHTEL holds the tick in eighths as a fraction: tick 180 at 120 ticks per eighth gives
        // 1.5; it is 0 when ticks per eighth is not positive.
        row.achtel = perEighth > 0 ? static_cast<double>(tick) / perEighth : 0.0;
        // A refused append is cancelled, so nothing is added.
        if (auto refusal = list.appendRow(row)) {
            list.cancel();
            result.refusal = std::move(refusal);
            list.notifyMarksChanged();
            return result;
        }
        // The new row's record number is read from the current position right after the append.
        if (list.currentPosition() >= 0) recNo = list.row(list.currentPosition()).recNo;
        result.added = true;
    }
    // AfterAdd only when a row was added; otherwise the Other mode, as after a move.
    list.takeSnapshot(ws.rowSnapshot(), result.added ? lyrics::SnapshotMode::AfterAdd : lyrics::SnapshotMode::Other);
    if (result.added) {
        goToRecNo(list, recNo, result.position);
        // The list now holds a syllable the song does not: writing must be possible.
        list.marks().writeUndoEnabled = true;
    }
    list.notifyMarksChanged();
    return result;
}

} // namespace versilla::staff
