/*
 * Implements the automatic assignment and the checks around it. autoAssign runs its stopping
 * checks first, then holds the list in one bulk bracket while it empties the list, writes the
 * intro's word rows and walks the melody track. For each note that takesNote accepts, it takes the
 * next syllable step and saves its rows through writeSyllableRows. countMelodyNotes uses the same
 * takesNote rule and the same findMelodyTrack choice, so the count check before a run agrees with
 * the notes the run takes. The melody note list is stored before the bracket ends, whether the run
 * finished or was refused.
 */
#include "song/AutoAssign.h"

#include "core/TMidiFile.h"
#include "core/TimeText.h"
#include "lyrics/AssignmentList.h"
#include "lyrics/Marks.h"
#include "song/SongScan.h"
#include "song/TempoList.h"
#include "song/Workspace.h"

#include <algorithm>

namespace versilla::song {

namespace {

// An OK-only information prompt; `append` is stored as appendText and carries the numbers or
// channels the message reports.
Prompt information(MessageId id, std::string append = {})
{
    Prompt p;
    p.message = id;
    p.appendText = std::move(append);
    p.icon = PromptIcon::Information;
    p.buttons = PromptButtons::Ok;
    p.defaultAnswer = Answer::Ok;
    return p;
}

// Any channel's note-on counts here, including one with velocity 0, so noteChannelList also lists
// channels whose only note-ons have velocity 0.
bool isNoteOn(const core::TMidiEvent& ev) { return ev.Status >= 0x90 && ev.Status <= 0x9F; }

// The low nibble gives channels 1 to 16: status 0x93 gives 3 + 1 = 4.
int channelOf(const core::TMidiEvent& ev) { return (ev.Status & 0x0F) + 1; }

lyrics::Row rowAt(std::int32_t ms, std::string text, std::int32_t ticks, std::int32_t start)
{
    lyrics::Row row;
    row.zeit = ms;
    row.text = std::move(text);
    row.strzeit = core::MsToTimeText(ms);
    row.gesticks = ticks;
    row.start = start;
    row.mehrfach = 1;
    return row;
}

// Whether the automatic assignment takes `ev` as the next melody note.
bool takesNote(const core::TMidiEvent& ev, std::uint8_t status, std::int32_t previousTick, bool gleich)
{
    // With previousTick starting at -1, a first note at tick 0 is taken. For example, note-ons at
    // ticks 480, 480 and 960 give two notes without `gleich` and three with it. Velocity-0
    // note-ons are never taken.
    return ev.Status == status && ev.Data2 != 0 && (ev.Ticks != previousTick || gleich);
}

// Keeps the views to one reset for the whole run and the save rules in force
// (the bulk-update mark off), whatever way the run ends.
class RunBracket {
public:
    // The caller's mark is saved before it is cleared, so the destructor can put it back.
    explicit RunBracket(lyrics::AssignmentList& list) : m_list(list), m_bulkMark(list.marks().bulkUpdate)
    {
        m_list.marks().bulkUpdate = false;
        m_list.beginBulk();
    }
    // Runs on every return path of autoAssign, including the early return when zap fails.
    ~RunBracket()
    {
        m_list.endBulk();
        m_list.marks().bulkUpdate = m_bulkMark;
    }
    RunBracket(const RunBracket&) = delete;
    RunBracket& operator=(const RunBracket&) = delete;

private:
    lyrics::AssignmentList& m_list;
    bool m_bulkMark;
};

} // namespace

std::optional<Refusal> writeSyllableRows(lyrics::AssignmentList& list, const lyrics::SyllableStep& step,
                                         std::int32_t ms, std::optional<std::int32_t> ticks, std::int32_t start,
                                         bool* wroteSyllableRow)
{
    if (wroteSyllableRow)
        *wroteSyllableRow = false;
    if (!lyrics::writesAnyRow(step))
        return std::nullopt;
    const std::int32_t g = ticks.value_or(0); // without ticks the save computes them from ZEIT
    if (lyrics::writesSyllableRow(step)) {
        if (auto refusal = list.appendRow(rowAt(ms, lyrics::syllableRowText(step), g, start)))
            return refusal;
        if (wroteSyllableRow)
            *wroteSyllableRow = true;
    }
    // The line-break row always has START 0, even when it follows the first syllable row of the
    // run.
    if (step.lineBreak) {
        if (auto refusal = list.appendRow(rowAt(ms, std::string(lyrics::kLineBreakText), g, 0)))
            return refusal;
    }
    return std::nullopt;
}

std::string noteChannelList(const core::TMidiFile& song)
{
    std::string list;
    const std::int32_t tracks = song.TrackCount();
    // With several tracks, only each track's first note-on is reported, so a track using several
    // channels adds just one number.
    if (tracks > 1) {
        for (std::int32_t t = 0; t < tracks; ++t) {
            const core::TMidiTrack* track = song.GetTrack(t);
            if (!track)
                continue;
            for (const core::TMidiEvent& ev : track->Events) {
                if (isNoteOn(ev)) {
                    list += std::to_string(channelOf(ev)) + " ";
                    break;
                }
            }
        }
    } else if (const core::TMidiTrack* track = song.GetTrack(0)) {
        // `seen` keeps one entry per channel in order of first appearance. For example, note-ons
        // on channels 2, 1, 2 give "2 1 ".
        std::vector<int> seen;
        for (const core::TMidiEvent& ev : track->Events) {
            if (isNoteOn(ev) && std::find(seen.begin(), seen.end(), channelOf(ev)) == seen.end()) {
                seen.push_back(channelOf(ev));
                list += std::to_string(channelOf(ev)) + " ";
            }
        }
    }
    return list;
}

std::int32_t findMelodyTrack(const core::TMidiFile& song, std::uint8_t status)
{
    // The match is on the exact status byte, so a track whose only note-ons on the channel have
    // velocity 0 is still chosen and later yields no notes.
    for (std::int32_t t = 0; t < song.TrackCount(); ++t) {
        const core::TMidiTrack* track = song.GetTrack(t);
        if (!track)
            continue;
        for (const core::TMidiEvent& ev : track->Events)
            if (ev.Status == status)
                return t;
    }
    return -1;
}

std::optional<int> countMelodyNotes(const core::TMidiFile& song, std::int32_t melodie, bool gleich)
{
    const std::optional<std::uint8_t> status = melodyStatusByte(melodie);
    const std::int32_t melodyTrack = status ? findMelodyTrack(song, *status) : -1;
    if (melodyTrack < 0)
        return std::nullopt;
    int count = 0;
    std::int32_t previousTick = -1; // no note yet: a first note at tick 0 counts
    // findMelodyTrack skips null tracks, so the track at a non-negative index is never null here.
    for (const core::TMidiEvent& ev : song.GetTrack(melodyTrack)->Events) {
        if (!takesNote(ev, *status, previousTick, gleich))
            continue;
        previousTick = ev.Ticks;
        ++count;
    }
    return count;
}

SyllableNoteCount countSyllablesAndNotes(const core::TMidiFile& song, std::int32_t melodie, bool gleich,
                                         std::string_view text, int introLength)
{
    SyllableNoteCount count;
    count.syllables = lyrics::countSyllableSteps(text, lyrics::introEnd(text, introLength));
    count.notes = countMelodyNotes(song, melodie, gleich);
    return count;
}

AutoAssignResult autoAssign(Workspace& workspace, const AutoAssignInput& input, Prompter& prompter)
{
    AutoAssignResult result;
    result.nextPosition = input.nextPosition;
    result.selStart = input.selStart;
    result.selLength = input.selLength;
    const std::string_view text = input.text;
    const core::TMidiFile& song = workspace.song();

    // The checks run in this order and all of them come before anything is changed. A prompt shown
    // here leaves the outcome at its default, Stopped.
    if (lyrics::hasEmptyLine(text)) {
        prompter.ask(information(MessageId{1, 72}));
        return result;
    }

    // A blank "MELODIE" names no channel, so no track can hold its notes.
    const std::optional<std::uint8_t> status = melodyStatusByte(workspace.settings().melodie);
    const std::int32_t melodyTrack = status ? findMelodyTrack(song, *status) : -1;
    if (melodyTrack < 0) {
        prompter.ask(information(MessageId{1, 73}, " " + noteChannelList(song)));
        return result;
    }

    Prompt question;
    question.message = MessageId{1, 74};
    question.icon = PromptIcon::Question;
    question.buttons = PromptButtons::YesNo;
    question.defaultAnswer = Answer::Yes;
    if (prompter.ask(question) != Answer::Yes) {
        result.outcome = AutoAssignOutcome::Stopped;
        return result;
    }

    // This check comes after the user has answered Yes, so a selection not starting at 0 stops
    // only after the question has been asked.
    if (input.selLength > 0 && input.selStart != 0) {
        prompter.ask(information(MessageId{1, 75}));
        return result;
    }

    lyrics::AssignmentList& list = workspace.list();
    // Held in an optional so that it can end early, before the report. On every earlier return,
    // its destructor still closes the bracket and restores the mark.
    std::optional<RunBracket> bracket(std::in_place, list);
    if (auto st = list.zap(); !st) {
        result.outcome = AutoAssignOutcome::Failed;
        result.error = st.message();
        return result;
    }

    // The intro: its words at one quarter note, never sung.
    const std::int32_t division = song.Division();
    // t0 is the time of tick `division`, which is one quarter note after the start.
    const std::int32_t t0 = ticksToMs(workspace.tempoList(), division);
    int position = 0;
    std::optional<Refusal> refusal;
    if (input.selLength > 0) {
        // For example, a selection "Oh my " of length 6 writes "Oh" and "my" as rows at t0 with
        // GESTICKS `division` and START 0. Newlines are skipped, and a line break writes the word
        // followed by a line-break row.
        const std::size_t end = std::min(text.size(), static_cast<std::size_t>(input.selLength));
        std::string word;
        for (std::size_t k = 0; k < end && !refusal; ++k) {
            const char c = text[k];
            if (c == '\n')
                continue;
            if (c == ' ') {
                refusal = list.appendRow(rowAt(t0, word, division, 0));
                word.clear();
            } else if (c == lyrics::kLineBreak) {
                refusal = list.appendRow(rowAt(t0, word, division, 0));
                if (!refusal)
                    refusal = list.appendRow(rowAt(t0, std::string(lyrics::kLineBreakText), division, 0));
                word.clear();
            } else {
                word += c; // a word the selection cuts off is not written
            }
        }
        // The syllable steps start after the intro as introEnd measures it. Without a selection
        // they start at 0.
        position = lyrics::introEnd(text, input.selLength);
    }
    result.nextPosition = position;

    // One syllable per melody note.
    MelodyNoteList notes;
    std::int32_t previousTick = -1; // no note yet: a first note at tick 0 counts
    bool firstRow = true;
    const bool gleich = workspace.settings().gleich;
    const core::TMidiTrack* track = song.GetTrack(melodyTrack);
    for (const core::TMidiEvent& ev : track->Events) {
        if (!takesNote(ev, *status, previousTick, gleich))
            continue;
        previousTick = ev.Ticks;
        const StaffPitch pitch = pitchOf(ev.Data1);
        notes.push_back(MelodyNote{ev.Ticks, ev.Data1, pitch.position, pitch.sharp});
        // Once a row is refused, notes are still collected, but notesTaken, the position and the
        // selection no longer change.
        if (refusal)
            continue; // the run has ended; the note list is completed all the same
        ++result.notesTaken;
        const std::int32_t t = ticksToMs(workspace.tempoList(), ev.Ticks);
        const lyrics::SyllableStep step = lyrics::syllableStep(text, position);
        position = step.nextPosition;
        result.nextPosition = position;
        result.selStart = step.selStart;
        result.selLength = step.selLength;
        // The note is counted in notesTaken and emptySyllables but writes no row, and firstRow
        // stays set.
        if (step.text.empty()) {
            ++result.emptySyllables;
            continue;
        }
        bool wroteSyllable = false;
        // START 1 goes to the first syllable row actually written. A step that writes only a
        // line-break row leaves firstRow set for the next one.
        refusal = writeSyllableRows(list, step, t, ev.Ticks, firstRow ? 1 : 0, &wroteSyllable);
        if (wroteSyllable)
            firstRow = false;
    }
    workspace.setMelodyNotes(std::move(notes));
    bracket.reset(); // the views catch up before the window moves on

    if (refusal) {
        result.outcome = AutoAssignOutcome::Refused;
        result.refusal = std::move(refusal);
        return result;
    }
    result.outcome = AutoAssignOutcome::Done;
    result.showStaffTab = true;
    // beforeReport runs only on the Done path. A refused run returns without calling it and
    // without message 1/77.
    if (input.beforeReport)
        input.beforeReport();
    prompter.ask(information(MessageId{1, 77}, " " + std::to_string(result.emptySyllables)));
    return result;
}

} // namespace versilla::song
