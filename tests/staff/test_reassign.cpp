// s6_auto: the syllables of the snapshot laid onto the melody notes again.
#include "StaffFixture.h"

#include "staff/Reassign.h"

namespace {

using namespace stafftest;
using Tuple = std::tuple<std::string, std::int32_t, std::int32_t, std::int32_t>;

const std::string kNoSpace = "\xA4";
const std::string kBreak = "\xB6";

class ReassignTest : public StaffTest {
protected:
    // The fixture's settings are pushed to the workspace on every call, so a test can change them
    // between runs; the octave argument becomes semitones, e.g. 1 gives 12.
    staff::ReassignResult run(int octave = 0) {
        ws->setSettings(settings);
        return staff::reassign(*ws, prompter, 12 * octave, hooks);
    }
    /// Five melody notes a quarter apart from tick 480; the intro row «Titel»
    /// with its line break at tick 100; «Hal¤» as the first sung word.
    void standardSong(std::int32_t halMehrfach = 1) {
        open(assigntest::melodySong({{480}, {960}, {1440}, {1920}, {2400}}));
        // Titel and its line break both sit at tick 100 before the first note, and Hal is the row
        // marked with start 1; halMehrfach sets how many notes that syllable takes.
        putRows({{"Titel", 100}, {kBreak, 100}, {"Hal" + kNoSpace, 700, 1, halMehrfach}, {"lo", 800}, {"Welt", 900}});
    }
    staff::ReassignHooks hooks;
};

TEST_F(ReassignTest, IntroKeepsItsTimesAndTheSyllablesTakeTheNotes) {
    standardSong();
    std::vector<std::string> calls;
    hooks.busy = [&] { calls.push_back("busy"); };
    hooks.rebuilt = [&] { calls.push_back("rebuilt"); };
    hooks.redraw = [&] { calls.push_back("redraw"); };
    // Idle records the number of prompts shown so far, so idle:0 proves it ran before the closing
    // message appeared.
    hooks.idle = [&] { calls.push_back("idle:" + std::to_string(prompter.seen.size())); };
    prompter.script.expect(MessageId{1, 86});
    const staff::ReassignResult result = run();
    EXPECT_EQ(result.outcome, staff::ReassignOutcome::Done);
    // Five notes against three syllables leave two notes without a syllable, and that count is
    // appended to the closing message.
    EXPECT_EQ(result.notesWithoutSyllable, 2);
    EXPECT_EQ(prompter.appended(MessageId{1, 86}), " 2");
    const std::vector<Tuple> expected = {{"Titel", 100, 0, 1},          {kBreak, 100, 0, 1}, {"Hal" + kNoSpace, 480, 1, 1},
                                         {"lo", 960, 0, 1}, {"Welt", 1440, 0, 1}};
    EXPECT_EQ(rows(), expected);
    EXPECT_EQ(snapshotRows(), expected);
    // Tick 100 at 500 ms per 480 ticks is 104.17 ms, stored as 104.
    EXPECT_EQ(ws->list().row(0).zeit, 104); // the intro's own time (tick 100), not a note's
    EXPECT_EQ(ws->melodyNotes().size(), 5u);
    EXPECT_FALSE(ws->list().marks().staffRefresh);
    // The information window closes before the closing message.
    const std::vector<std::string> order = {"busy", "rebuilt", "redraw", "idle:0"};
    EXPECT_EQ(calls, order);
}

TEST_F(ReassignTest, ASyllableOverTwoNotesPushesTheRestOneNoteOn) {
    // With mehrfach 2, Hal takes the notes at 480 and 960, which pushes lo to 1440 and Welt to
    // 1920 and leaves only the note at 2400 free.
    standardSong(2);
    prompter.script.expect(MessageId{1, 86});
    run();
    EXPECT_EQ(prompter.appended(MessageId{1, 86}), " 1");
    const std::vector<Tuple> expected = {{"Titel", 100, 0, 1}, {kBreak, 100, 0, 1}, {"Hal" + kNoSpace, 480, 1, 2},
                                         {"lo", 1440, 0, 1}, {"Welt", 1920, 0, 1}};
    EXPECT_EQ(rows(), expected);
}

TEST_F(ReassignTest, LineBreakRowsShareTheirSyllablesNoteAndLeftoverSyllablesGo) {
    open(assigntest::melodySong({{480}, {960}}));
    // Herz is the start row, so its line break shares Herz's note at 480 and Schmerz takes 960.
    // With both notes used, weg is dropped from the rows and from the snapshot, and zero notes are
    // left over.
    putRows({{"Herz", 300, 1}, {kBreak, 300}, {"Schmerz", 400}, {"weg", 500}});
    prompter.script.expect(MessageId{1, 86});
    run();
    EXPECT_EQ(prompter.appended(MessageId{1, 86}), " 0");
    const std::vector<Tuple> expected = {{"Herz", 480, 1, 1}, {kBreak, 480, 0, 1}, {"Schmerz", 960, 0, 1}};
    EXPECT_EQ(rows(), expected);
    EXPECT_EQ(snapshotRows(), expected); // «weg» has no note and is not shown either
}

TEST_F(ReassignTest, WithoutAStartRowTheUserDecides) {
    open(assigntest::melodySong({{480}, {960}}));
    putRows({{"eins", 100}, {"zwei", 200}});
    const auto before = rows();
    // Neither row has a start mark, so the user is asked first: No stops the run with the rows
    // untouched, while Yes lays the syllables on from the first row.
    prompter.script.expect(MessageId{1, 84}, Answer::No);
    EXPECT_EQ(run().outcome, staff::ReassignOutcome::Stopped);
    EXPECT_EQ(rows(), before);

    prompter.script.expect(MessageId{1, 84}, Answer::Yes).expect(MessageId{1, 86});
    EXPECT_EQ(run().outcome, staff::ReassignOutcome::Done);
    const std::vector<Tuple> expected = {{"eins", 480, 0, 1}, {"zwei", 960, 0, 1}};
    EXPECT_EQ(rows(), expected);
}

TEST_F(ReassignTest, NotesAtTheSameTickCountOnlyWithGleich) {
    open(assigntest::melodySong({{480}, {480, 100, 1, 64}, {960}}));
    putRows({{"a", 100, 1}, {"b", 200}, {"c", 300}});
    // With gleich off, the second note at tick 480 is not counted, so the melody holds two notes,
    // b moves to 960 and c is dropped for lack of a note.
    settings.gleich = false;
    prompter.script.expect(MessageId{1, 86});
    run();
    EXPECT_EQ(prompter.appended(MessageId{1, 86}), " 0");
    std::vector<Tuple> expected = {{"a", 480, 1, 1}, {"b", 960, 0, 1}};
    EXPECT_EQ(rows(), expected);
    EXPECT_EQ(ws->melodyNotes().size(), 2u);

    // The second run works on the two rows left by the first one, as c is already gone; with
    // gleich on, b takes the second note at tick 480.
    settings.gleich = true;
    prompter.script.expect(MessageId{1, 86});
    run(1);
    EXPECT_EQ(prompter.appended(MessageId{1, 86}), " 0");
    expected = {{"a", 480, 1, 1}, {"b", 480, 0, 1}};
    EXPECT_EQ(rows(), expected);
    // The rebuilt melody takes the staff's octave shift.
    ASSERT_EQ(ws->melodyNotes().size(), 3u);
    // The octave-1 run adds 12 to each rebuilt note: 60 becomes 72 and 64 becomes 76.
    EXPECT_EQ(ws->melodyNotes()[0].note, 72);
    EXPECT_EQ(ws->melodyNotes()[1].note, 76);
}

TEST_F(ReassignTest, NoNotesOnTheMelodyChannelChangesNothing) {
    // All notes are on channel 3, not on the channel the melody is read from, so the run stops
    // after its message and the list stays as it was.
    open(assigntest::melodySong({{480, 100, 3}, {960, 100, 3}}));
    putRows({{"a", 100, 1}});
    const auto before = rows();
    prompter.script.expect(MessageId{1, 83});
    EXPECT_EQ(run().outcome, staff::ReassignOutcome::Stopped);
    EXPECT_EQ(prompter.appended(MessageId{1, 83}), " 3 ");
    EXPECT_EQ(rows(), before);
}

TEST_F(ReassignTest, ARefusedRowPutsTheWholeListBack) {
    // The last melody note starts at the song's very end: its time is refused.
    workflowtest::Track conductor;
    // The song ends at tick 2400, the same tick as the last note-on.
    conductor.tempo(0, 500000).end(2400);
    workflowtest::Track melody;
    melody.noteOn(480, 1, 60).noteOn(960, 1, 62).noteOn(2400, 1, 64).end(2400);
    open(workflowtest::songBytes(1, 480, {conductor, melody}));
    putRows({{"Titel", 100}, {"Hal" + kNoSpace, 700, 1}, {"lo", 800}, {"Welt", 900}});
    // Both marks are set to true so the test can show that a refused run keeps them as they were
    // instead of clearing them.
    ws->list().marks().listChanged = true;
    ws->list().marks().writeUndoEnabled = true;
    const auto before = rows();
    const auto notesBefore = ws->melodyNotes();
    const auto zeitBefore = ws->list().row(3).zeit;
    int idles = 0;
    hooks.idle = [&] { ++idles; };
    prompter.script.expect(MessageId{1, 47});
    const staff::ReassignResult result = run(1);
    EXPECT_EQ(result.outcome, staff::ReassignOutcome::Refused);
    // The refusal puts everything back: the rows, the snapshot, row 3's time and the melody notes.
    // It also leaves editing closed, clears bulkUpdate and calls idle exactly once.
    EXPECT_EQ(rows(), before);
    EXPECT_EQ(snapshotRows(), before);
    EXPECT_EQ(ws->list().row(3).zeit, zeitBefore);
    EXPECT_EQ(ws->melodyNotes(), notesBefore);
    EXPECT_FALSE(ws->list().isEditing());
    EXPECT_TRUE(ws->list().marks().listChanged);
    EXPECT_TRUE(ws->list().marks().writeUndoEnabled);
    EXPECT_FALSE(ws->list().marks().bulkUpdate);
    EXPECT_EQ(idles, 1);
}

} // namespace
