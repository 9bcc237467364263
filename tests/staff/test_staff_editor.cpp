// What dragging, editing and adding syllables on the staff does to the list.
#include "StaffFixture.h"

#include "staff/StaffEditor.h"

namespace {

using namespace stafftest;
using Tuple = std::tuple<std::string, std::int32_t, std::int32_t, std::int32_t>;

// Rows whose text ends in kNoSpace are written to the song without it and without the trailing
// space the other syllables get, as the expected events in the first test show.
const std::string kNoSpace = "\xA4";

class StaffEditorTest : public StaffTest {
protected:
    void SetUp() override {
        StaffTest::SetUp();
        open(assigntest::melodySong({{480}, {960}, {1440}}));
        // Three rows at ticks 480, 960 and 1440; the third tuple field is the start mark and the
        // fourth the note count, which the expected tuples show as 1 where it is left out.
        putRows({{"Hal" + kNoSpace, 480, 1}, {"lo", 960}, {"Welt", 1440}});
    }
};

TEST_F(StaffEditorTest, ASyllableDraggedOneEighthRightIsOneEighthLaterInTheListAndTheSong) {
    // 960 + 240 is one eighth after row 1's tick; the list, the snapshot and the current position
    // all follow the dropped row.
    const staff::DropResult moved = staff::moveSyllable(*ws, 1, 960 + 240);
    EXPECT_EQ(moved.outcome, staff::DropOutcome::Moved);
    const lyrics::Row& row = ws->list().row(1);
    EXPECT_EQ(row.gesticks, 1200);
    // The ms time and its text are recomputed from the new tick: in this song tick 1200 gives 1250
    // ms.
    EXPECT_EQ(row.zeit, 1250);
    EXPECT_EQ(row.strzeit, "0:00:01.250");
    EXPECT_EQ(ws->rowSnapshot()[1].gesticks, 1200);
    EXPECT_EQ(ws->list().currentPosition(), 1);
    EXPECT_TRUE(ws->list().marks().writeUndoEnabled);
    EXPECT_TRUE(ws->list().marks().listChanged);

    ASSERT_TRUE(ws->writeLyrics().done());
    std::vector<std::pair<std::string, std::int32_t>> written;
    // Gathers the text and tick of every type 0x05 meta event in all tracks, which are the
    // syllables writeLyrics put into the song.
    for (std::int32_t t = 0; t < ws->song().TrackCount(); ++t)
        for (const core::TMidiEvent& ev : ws->song().GetTrack(t)->Events)
            if (ev.isMeta(0x05)) written.emplace_back(std::string(core::EventText(ev)), ev.Ticks);
    const std::vector<std::pair<std::string, std::int32_t>> expected = {{"Hal", 480}, {"lo ", 1200}, {"Welt ", 1440}};
    EXPECT_EQ(written, expected);
}

TEST_F(StaffEditorTest, AClickWithoutMovingOrADropPastTheEndChangesNothing) {
    const auto before = rows();
    // Dropping a row on its own tick counts as a click: the outcome is Unchanged and neither mark
    // is set.
    staff::DropResult result = staff::moveSyllable(*ws, 1, 960);
    EXPECT_EQ(result.outcome, staff::DropOutcome::Unchanged);
    EXPECT_FALSE(ws->list().marks().listChanged);
    EXPECT_FALSE(ws->list().marks().writeUndoEnabled);

    // endTick itself already counts as past the end, so the drop is refused with an information
    // prompt and the rows stay as they were.
    result = staff::moveSyllable(*ws, 2, ws->facts().endTick);
    EXPECT_EQ(result.outcome, staff::DropOutcome::PastEnd);
    ASSERT_TRUE(result.refusal.has_value());
    EXPECT_EQ(result.refusal->message, (MessageId{1, 1}));
    EXPECT_EQ(result.refusal->icon, PromptIcon::Information);
    EXPECT_EQ(rows(), before);
    EXPECT_FALSE(ws->list().marks().listChanged);

    // A snapshot entry whose row is gone (or out of range) is left alone.
    EXPECT_EQ(staff::moveSyllable(*ws, 7, 100).outcome, staff::DropOutcome::Unchanged);
}

TEST_F(StaffEditorTest, MarkingTheFirstSungWordTakesItFromTheRowThatHadIt) {
    // Row 2 takes the start mark and note count 2, and row 0 loses its mark, so one row carries it
    // afterwards.
    const staff::EditResult result = staff::editSyllable(*ws, 2, staff::WordEntry{"Welt", true, 2});
    EXPECT_FALSE(result.refusal.has_value());
    const std::vector<Tuple> expected = {{"Hal" + kNoSpace, 480, 0, 1}, {"lo", 960, 0, 1}, {"Welt", 1440, 1, 2}};
    EXPECT_EQ(rows(), expected);
    EXPECT_EQ(snapshotRows(), expected);
    // The texts are unchanged, so nothing that goes into the song changed.
    EXPECT_FALSE(ws->list().marks().listChanged);
}

TEST_F(StaffEditorTest, EditingKeepsTheTickAndAnUnchangedWordLeavesTheButtons) {
    // A tick that no time in ms gives back exactly stays as the staff put it.
    ASSERT_EQ(staff::moveSyllable(*ws, 1, 1001).outcome, staff::DropOutcome::Moved);
    // Both marks are cleared so that only what the following edits set is seen.
    ws->list().marks().listChanged = false;
    ws->list().marks().writeUndoEnabled = false;
    // The text is the same as before, so tick 1001 is not rounded through ms and only the note
    // count changes, in the list and the snapshot alike.
    staff::editSyllable(*ws, 1, staff::WordEntry{"lo", false, 3});
    EXPECT_EQ(ws->list().row(1).gesticks, 1001);
    EXPECT_EQ(ws->list().row(1).mehrfach, 3);
    EXPECT_EQ(ws->rowSnapshot()[1].mehrfach, 3);
    EXPECT_FALSE(ws->list().marks().listChanged);
    EXPECT_FALSE(ws->list().marks().writeUndoEnabled);

    // A changed text is what sets both marks.
    staff::editSyllable(*ws, 1, staff::WordEntry{"la", false, 3});
    EXPECT_EQ(ws->list().row(1).text, "la");
    EXPECT_TRUE(ws->list().marks().listChanged);
    EXPECT_TRUE(ws->list().marks().writeUndoEnabled);
}

TEST_F(StaffEditorTest, AnEmptyWordDeletesTheRow) {
    // A word of only spaces removes row 1 instead of storing blanks, and the snapshot loses it
    // too.
    const staff::EditResult result = staff::editSyllable(*ws, 1, staff::WordEntry{"  ", false, 1});
    EXPECT_TRUE(result.deleted);
    const std::vector<Tuple> expected = {{"Hal" + kNoSpace, 480, 1, 1}, {"Welt", 1440, 0, 1}};
    EXPECT_EQ(rows(), expected);
    EXPECT_EQ(snapshotRows(), expected);
}

TEST_F(StaffEditorTest, ANewSyllableLandsOnItsTickAndLeavesOtherStartsAlone) {
    // The new row is inserted by tick between 960 and 1440, so at position 2, which also becomes
    // the current position.
    staff::AddResult added = staff::addSyllable(*ws, 1001, staff::WordEntry{"neu", false, 1}, true);
    ASSERT_TRUE(added.added);
    const std::vector<Tuple> expected = {
        {"Hal" + kNoSpace, 480, 1, 1}, {"lo", 960, 0, 1}, {"neu", 1001, 0, 1}, {"Welt", 1440, 0, 1}};
    EXPECT_EQ(rows(), expected);
    EXPECT_EQ(snapshotRows(), expected);
    EXPECT_EQ(added.position, 2);
    EXPECT_EQ(ws->list().currentPosition(), 2);
    EXPECT_TRUE(ws->list().marks().writeUndoEnabled);

    // Ticked as the first sung word: the old one loses its mark.
    added = staff::addSyllable(*ws, 200, staff::WordEntry{"Titel", true, 1}, true);
    // Tick 200 puts Titel first, and Hal, now at index 1, loses its start mark.
    ASSERT_TRUE(added.added);
    EXPECT_EQ(std::get<2>(rows()[0]), 1);
    EXPECT_EQ(std::get<2>(rows()[1]), 0);

    // No free slot on the page: nothing is added, but the list counts as changed.
    ws->list().marks().listChanged = false;
    // With the last argument false there is no free slot, so the count stays at five rows: the
    // three from SetUp plus neu and Titel.
    added = staff::addSyllable(*ws, 300, staff::WordEntry{"x", false, 1}, false);
    EXPECT_FALSE(added.added);
    EXPECT_EQ(ws->list().rowCount(), 5);
    EXPECT_TRUE(ws->list().marks().listChanged);
}

} // namespace
