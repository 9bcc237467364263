/*
 * Rebuilds the assignment list by laying the syllables of the row snapshot onto the note-ons of
 * the melody track, in one bulk pass that either completes or is rolled back. reassign finds the
 * melody track and the START row, or asks whether to begin at row 0. It copies the list rows,
 * marks and melody notes, empties the list, appends the intro rows unchanged, then appends one row
 * per taken note from the start row on. rowOf builds each row from a snapshot entry, and restore
 * puts the saved rows back if any append is refused. Hooks run busy, rebuilt, redraw, idle on
 * success and busy, idle on refusal.
 */
#include "staff/Reassign.h"

#include "core/TMidiFile.h"
#include "core/TimeText.h"
#include "lyrics/AssignmentList.h"
#include "lyrics/Marks.h"
#include "song/AutoAssign.h"
#include "song/SongScan.h"
#include "song/TempoList.h"
#include "song/Workspace.h"
#include "staff/StaffLayout.h"

namespace versilla::staff {

namespace {

// Builds an information prompt with a single OK button; `append` follows the message, such as the
// channel list or the count of notes without a syllable.
Prompt notice(MessageId id, std::string append = {}) {
    Prompt p;
    p.message = id;
    p.appendText = std::move(append);
    p.icon = PromptIcon::Information;
    p.buttons = PromptButtons::Ok;
    p.defaultAnswer = Answer::Ok;
    return p;
}

// Text, START and MEHRFACH come from the snapshot entry while time, time text and tick come from
// the caller, so the intro rows keep their own times and reassigned rows take the note's.
lyrics::Row rowOf(std::int32_t ms, std::string strzeit, std::int32_t ticks, const lyrics::TLyrics& entry) {
    lyrics::Row row;
    row.zeit = ms;
    row.strzeit = std::move(strzeit);
    row.gesticks = ticks;
    row.text = entry.text;
    row.start = entry.start;
    row.mehrfach = entry.mehrfach;
    return row;
}

// Puts the rows back exactly as they were stored, with the bulk-update mark so
// no rule or tick recomputation changes them.
void restore(lyrics::AssignmentList& list, const std::vector<lyrics::Row>& rows, const lyrics::ListMarks& marks) {
    // A refused append can leave a pending row, so it is cancelled before the list is emptied.
    list.cancel();
    (void)list.zap(); // a failure leaves what the appends below can add
    list.marks().bulkUpdate = true;
    for (const lyrics::Row& row : rows) {
        if (list.appendRow(row)) list.cancel(); // the rows passed the rules once; nothing to do but go on
    }
    // The saved marks replace whatever the appends set, including the bulk-update mark set above.
    list.marks() = marks;
}

// Empty hooks are skipped, so callers may leave any of them unset.
void call(const std::function<void()>& hook) {
    if (hook) hook();
}

} // namespace

ReassignResult reassign(song::Workspace& ws, Prompter& prompter, int octaveSemitones, const ReassignHooks& hooks) {
    ReassignResult result;
    const core::TMidiFile& song = ws.song();
    // Without a status byte for the MELODIE setting, -1 takes the same stop path as a melody
    // channel with no notes.
    const std::optional<std::uint8_t> status = song::melodyStatusByte(ws.settings().melodie);
    const std::int32_t melodyTrack = status ? song::findMelodyTrack(song, *status) : -1;
    if (melodyTrack < 0) {
        // Stops before any change: no hook has run and the outcome stays Stopped.
        prompter.ask(notice(MessageId{1, 83}, " " + song::noteChannelList(song)));
        return result;
    }

    const lyrics::RowSnapshot snapshot = ws.rowSnapshot();
    // `size()` means no START row; the first entry with START 1 wins and any later one is ignored.
    std::size_t startRow = snapshot.size();
    for (std::size_t i = 0; i < snapshot.size(); ++i) {
        if (snapshot[i].start == 1) {
            startRow = i;
            break;
        }
    }
    const bool hasStart = startRow < snapshot.size();
    if (!hasStart) {
        Prompt question;
        question.message = MessageId{1, 84};
        question.icon = PromptIcon::Question;
        question.buttons = PromptButtons::YesNo;
        question.defaultAnswer = Answer::Yes;
        // Anything but Yes leaves everything unchanged; Yes starts at row 0, so there is no intro.
        if (prompter.ask(question) != Answer::Yes) return result;
        startRow = 0;
    }

    call(hooks.busy);
    lyrics::AssignmentList& list = ws.list();
    // Rows, marks and melody notes are copied before the list is touched, so a refused row can put
    // all three back.
    const std::vector<lyrics::Row> before = list.rows();
    const lyrics::ListMarks marksBefore = list.marks();
    const song::MelodyNoteList notesBefore = ws.melodyNotes();
    const bool bulkBefore = list.marks().bulkUpdate;
    // With the bulk-update mark cleared, every appended row goes through the ordinary save.
    list.marks().bulkUpdate = false;
    list.beginBulk();

    std::optional<Refusal> refusal;
    // A failed zap becomes the refusal, so neither loop appends and the rollback below runs.
    if (auto st = list.zap(); !st) {
        Refusal r;
        r.message = MessageId{1, 90};
        r.appendText = " " + st.message();
        refusal = std::move(r);
    }

    // The intro keeps its times.
    for (std::size_t i = 0; i < startRow && !refusal; ++i) {
        const lyrics::TLyrics& entry = snapshot[i];
        refusal = list.appendRow(rowOf(entry.zeit, entry.strzeit, entry.gesticks, entry));
    }

    song::MelodyNoteList notes;
    std::size_t k = startRow;
    std::int32_t covered = 0;
    std::int32_t previousTick = -1; // no note yet: a first note at tick 0 counts
    // With GLEICH, every note-on at the same tick (a chord) is taken; without it, only the first
    // one at a tick is.
    const bool gleich = ws.settings().gleich;
    const core::TMidiTrack* track = song.GetTrack(melodyTrack);
    for (const core::TMidiEvent& ev : track->Events) {
        if (refusal) break;
        // Skips other status bytes, velocity-0 note-ons and, without GLEICH, repeats of the
        // previous tick.
        if (ev.Status != *status || ev.Data2 == 0 || (ev.Ticks == previousTick && !gleich)) continue;
        const song::StaffPitch pitch = song::pitchOf(ev.Data1);
        // Every taken note joins the new melody list, including notes absorbed by a MEHRFACH span
        // and notes past the last syllable.
        notes.push_back(song::MelodyNote{ev.Ticks, ev.Data1, pitch.position, pitch.sharp});
        previousTick = ev.Ticks;
        // `covered` counts notes still owed to the previous syllable. With MEHRFACH 3, covered
        // becomes 3 and then 2 after the decrement below, so the next two notes are absorbed here
        // and the fourth note starts the next syllable.
        if (covered > 0) {
            --covered;
            continue;
        }
        // Notes after the last snapshot entry get no row and are only counted for the closing
        // message.
        if (k >= snapshot.size()) {
            ++result.notesWithoutSyllable;
            continue;
        }
        covered = snapshot[k].mehrfach;
        // The time comes from the tempo list at the note's tick, not from the snapshot's old time.
        const std::int32_t t = song::ticksToMs(ws.tempoList(), ev.Ticks);
        const std::string strzeit = core::MsToTimeText(t);
        refusal = list.appendRow(rowOf(t, strzeit, ev.Ticks, snapshot[k]));
        // The line-break rows after a syllable share its note.
        while (!refusal && k + 1 < snapshot.size() && !snapshot[k + 1].text.empty() &&
               snapshot[k + 1].text[0] == lyrics::kLineBreak) {
            ++k;
            refusal = list.appendRow(rowOf(t, strzeit, ev.Ticks, snapshot[k]));
        }
        // A MEHRFACH of 0 or less leaves `covered` negative after the decrement, so the very next
        // note starts the next syllable.
        ++k;
        --covered;
    }

    if (refusal) {
        // All or nothing: the list and the melody notes go back to what they were.
        restore(list, before, marksBefore);
        // endBulk stays paired with beginBulk on this path too.
        list.endBulk();
        list.first();
        // The snapshot is retaken from the restored list so it matches the stored rows again.
        ws.rowSnapshot().clear();
        list.takeSnapshot(ws.rowSnapshot(), lyrics::SnapshotMode::Other);
        list.marks().bulkUpdate = bulkBefore;
        ws.setMelodyNotes(notesBefore);
        call(hooks.idle);
        showRefusal(prompter, *refusal);
        result.outcome = ReassignOutcome::Refused;
        result.refusal = std::move(refusal);
        // The count is reset because the notes it counted were discarded.
        result.notesWithoutSyllable = 0;
        return result;
    }

    list.endBulk();
    list.marks().bulkUpdate = bulkBefore;
    list.first();
    call(hooks.rebuilt);
    // The snapshot holds exactly the rebuilt rows: syllables left without a
    // note are gone from the list and must not stay on the staff either.
    ws.rowSnapshot().clear();
    list.takeSnapshot(ws.rowSnapshot(), lyrics::SnapshotMode::Other);
    // The shift changes only note number, staff position and sharp; ticks and the rows' times stay
    // as taken.
    shiftOctave(notes, octaveSemitones);
    ws.setMelodyNotes(std::move(notes));
    list.marks().staffRefresh = false;
    list.notifyMarksChanged();
    call(hooks.redraw);
    call(hooks.idle);
    // The closing message appends how many taken notes found no syllable.
    prompter.ask(notice(MessageId{1, 86}, " " + std::to_string(result.notesWithoutSyllable)));
    result.outcome = ReassignOutcome::Done;
    return result;
}

} // namespace versilla::staff
