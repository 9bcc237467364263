/*
 * Tests the row commands for a marked range and for the current row: copying and moving a refrain,
 * deleting a range or a single word, turning a row into a line break, adding a no-space mark and
 * starting a new row. Each command returns a WordCommandResult whose done flag and optional
 * message tell success from refusal. Refusals are checked to leave the list in memory and the rows
 * read back unchanged. ScriptedPrompter gives the answers to the confirmations the delete commands
 * ask for.
 */
#include "ListFixture.h"

#include "ScriptedPrompter.h"
#include "core/TimeText.h"
#include "lyrics/Marks.h"
#include "lyrics/WordCommands.h"

namespace versilla::lyrics::test {
namespace {

using testsupport::ScriptedPrompter;

const std::string NS(1, kNoSpace);
const std::string LB(1, kLineBreak);

/// A list with rows around a refrain: the refrain rows at 10 s, 10.5 s and 12 s.
class WordCommands : public ListTest {
protected:
    void SetUp() override
    {
        ListTest::SetUp();
        // Song length of 120 s, against which the range limits in the copy and move tests are
        // worked out.
        songLength = 120000;
        // The first refrain row gets start 1 and mehrfach 3, so the tests can see that a move
        // keeps these values while a copy resets them to 0 and 1.
        Row first = makeRow(10000, "Herz");
        first.start = 1;
        first.mehrfach = 3;
        // Rows 0 to 4 in time order: vor at 1 s, the three refrain rows, nach at 30 s.
        for (const Row& r : {makeRow(1000, "vor"), first, makeRow(10500, "Schmerz" + NS), makeRow(12000, LB),
                             makeRow(30000, "nach")})
            ASSERT_FALSE(list.appendRow(r).has_value());
        list.first();
        // Positions of the three refrain rows, used as the marked set.
        refrain = {1, 2, 3};
    }

    // Times in ms of all rows, in list order.
    std::vector<std::int32_t> times() const
    {
        std::vector<std::int32_t> out;
        for (const Row& r : list.rows())
            out.push_back(r.zeit);
        return out;
    }

    // Message id of a refusal, or a default MessageId when there is no message, so a test can
    // compare with one EXPECT_EQ.
    static MessageId refusalOf(const WordCommandResult& r)
    {
        return r.message ? r.message->message : MessageId{};
    }

    std::vector<int> refrain;
};

// copyRows puts the first marked row on the target and keeps the spacing of the others: 10000,
// 10500 and 12000 become 60000, 60500 and 62000, which sort last, at positions 5 to 7. The copies
// get time text and ticks from the new time and start 0, mehrfach 1, while the originals keep
// their time, start and mehrfach.
TEST_F(WordCommands, CopyAddsTheRowsAtTheTargetAndLeavesTheSourcesAlone)
{
    const std::vector<Row> before = list.rows();
    const WordCommandResult result = copyRows(list, refrain, 60000);
    ASSERT_TRUE(result.done);
    EXPECT_FALSE(result.message);

    const std::vector<Row> rows = reread();
    ASSERT_EQ(rows.size(), 8u);
    for (std::size_t i = 0; i < before.size(); ++i) {
        EXPECT_EQ(rows[i].zeit, before[i].zeit);
        EXPECT_EQ(rows[i].start, before[i].start);
        EXPECT_EQ(rows[i].mehrfach, before[i].mehrfach);
    }
    const std::int32_t want[] = {60000, 60500, 62000};
    const std::string texts[] = {"Herz", "Schmerz" + NS, LB};
    for (int i = 0; i < 3; ++i) {
        const Row& r = rows[5 + static_cast<std::size_t>(i)];
        EXPECT_EQ(r.zeit, want[i]);
        EXPECT_EQ(r.text, texts[i]);
        EXPECT_EQ(r.strzeit, core::MsToTimeText(want[i]));
        EXPECT_EQ(r.gesticks, song::msToTicks(tempo, want[i]));
        EXPECT_EQ(r.start, 0);
        EXPECT_EQ(r.mehrfach, 1);
    }
}

// A target of 0 puts the copies at 0, 500 and 2000, which sort before vor. The cursor then goes to
// the first marked source row at 10 s, not to a copy.
TEST_F(WordCommands, CopyWithAnEmptyTargetCopiesToZeroAndGoesToTheFirstMarkedRow)
{
    ASSERT_TRUE(copyRows(list, refrain, 0).done);
    EXPECT_EQ(times(), (std::vector<std::int32_t>{0, 500, 1000, 2000, 10000, 10500, 12000, 30000}));
    EXPECT_EQ(list.row(list.currentPosition()).zeit, 10000);
    EXPECT_EQ(list.row(list.currentPosition()).text, "Herz");
}

// Each refusal has its own id: a target outside 0 to songLength gives {1,39}, nothing marked
// {1,40}, copies ending past the song {1,41}. The refrain spans 2000 ms, so target 118001 ends at
// 120001, past 120000. At 118000 the last copy lands exactly on the song length, which passes the
// range check but gets {1,47} from the save rules. After each case the row count, editing state
// and stored rows are unchanged.
TEST_F(WordCommands, CopyRefusalsChangeNothing)
{
    struct Case {
        const char* name;
        std::vector<int> marked;
        std::int64_t target;
        MessageId message;
    } cases[] = {
        {"target below 0", refrain, -1, {1, 39}},
        {"target beyond the song", refrain, 120001, {1, 39}},
        {"nothing marked", {}, 1000, {1, 40}},
        {"copy ends beyond the song", refrain, 118001, {1, 41}},
        // The last copy lands exactly on the song length: passes the range
        // check, the save rules refuse it before any row is added.
        {"last copy at the song length", refrain, 118000, {1, 47}},
    };
    // Snapshot the refusals are compared against.
    const std::vector<Row> before = list.rows();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const WordCommandResult result = copyRows(list, c.marked, c.target);
        EXPECT_FALSE(result.done);
        EXPECT_EQ(refusalOf(result), c.message);
        EXPECT_EQ(list.rowCount(), static_cast<int>(before.size()));
        EXPECT_FALSE(list.isEditing());
    }
    EXPECT_EQ(reread().size(), before.size());
}

// A move shifts every marked row by the same amount: -10000 takes the refrain to 0, 500 and 2000,
// and the rows sort ahead of vor. Time text and ticks follow the new times.
TEST_F(WordCommands, MoveShiftsTheMarkedRowsKeepingTheirSpacing)
{
    const WordCommandResult result = moveRows(list, refrain, -10000);
    ASSERT_TRUE(result.done);
    const std::vector<Row> rows = reread();
    ASSERT_EQ(rows.size(), 5u);
    const std::int32_t want[] = {0, 500, 1000, 2000, 30000};
    const std::string texts[] = {"Herz", "Schmerz" + NS, "vor", LB, "nach"};
    for (std::size_t i = 0; i < 5; ++i) {
        EXPECT_EQ(rows[i].zeit, want[i]) << i;
        EXPECT_EQ(rows[i].text, texts[i]) << i;
        EXPECT_EQ(rows[i].gesticks, song::msToTicks(tempo, want[i])) << i;
    }
    EXPECT_EQ(rows[0].strzeit, "0:00:00.000");
    EXPECT_EQ(rows[0].start, 1); // a move keeps START and MEHRFACH
    EXPECT_EQ(rows[0].mehrfach, 3);
}

// The shift limits come from the refrain's first row at 10000 and last at 12000 against 120000.
// -10001 would start before 0 ({1,64}); +108001 ends at 120001 ({1,65}); +108000 puts the last row
// exactly at 120000, which the save rules refuse for all three rows ({1,47}, focus ZEIT). Nothing
// marked gives {1,62}, and a zero shift gives {1,63} with focus on the shift field.
TEST_F(WordCommands, MoveRefusalsChangeNoRow)
{
    struct Case {
        const char* name;
        std::vector<int> marked;
        std::int64_t shift;
        MessageId message;
        std::string focus;
    } cases[] = {
        {"nothing marked", {}, 250, {1, 62}, ""},
        {"shift of 0", refrain, 0, {1, 63}, "s2_schiebenzeit"},
        {"one ms before the start", refrain, -10001, {1, 64}, ""},
        {"beyond the song", refrain, 108001, {1, 65}, ""},
        // Ends exactly at the song length: the first two rows would be fine,
        // the last is refused by the save rules, so none moves.
        {"last row at the song length", refrain, 108000, {1, 47}, "ZEIT"},
    };
    const std::vector<std::int32_t> before = times();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const WordCommandResult result = moveRows(list, c.marked, c.shift);
        EXPECT_FALSE(result.done);
        EXPECT_EQ(refusalOf(result), c.message);
        // focusField is compared only when a message came back; an empty expected focus means the
        // message names no field.
        if (result.message) {
            EXPECT_EQ(result.message->focusField, c.focus);
        }
        EXPECT_EQ(times(), before);
    }
    // The rows read back must keep the same times, too.
    std::vector<std::int32_t> stored;
    for (const Row& r : reread())
        stored.push_back(r.zeit);
    EXPECT_EQ(stored, before);
}

// An empty mark set is refused with {1,68} before any question. Otherwise {1,69} is asked: No
// deletes nothing, and Yes deletes the three refrain rows and sets listChanged.
TEST_F(WordCommands, RangeDeleteAsksAndDeletesOnlyTheMarkedRows)
{
    {
        ScriptedPrompter prompter;
        EXPECT_EQ(refusalOf(deleteRows(list, {}, prompter)), (MessageId{1, 68}));
    }
    {
        ScriptedPrompter prompter;
        prompter.expect({1, 69}, Answer::No);
        EXPECT_FALSE(deleteRows(list, refrain, prompter).done);
        EXPECT_EQ(list.rowCount(), 5);
    }
    ScriptedPrompter prompter;
    prompter.expect({1, 69}, Answer::Yes);
    EXPECT_TRUE(deleteRows(list, refrain, prompter).done);
    EXPECT_EQ(texts(), (std::vector<std::string>{"vor", "nach"}));
    EXPECT_EQ(reread().size(), 2u);
    EXPECT_TRUE(list.marks().listChanged);
}

// deleteWord refuses before asking anything: with true it gives {1,24}, and on row 0 with false it
// gives {1,25}. On row 1 it asks {1,26}. Even a No sets listChanged and writeUndoEnabled, and Yes
// removes only the current row, Herz.
TEST_F(WordCommands, DeleteWordFollowsItsRulesAndAlwaysMarksTheListChanged)
{
    {
        ScriptedPrompter prompter;
        EXPECT_EQ(refusalOf(deleteWord(list, prompter, true)), (MessageId{1, 24}));
        // The cursor was put on the first row by first(): beginning of file.
        EXPECT_EQ(refusalOf(deleteWord(list, prompter, false)), (MessageId{1, 25}));
    }
    ASSERT_TRUE(list.setCurrentPosition(1));
    // Cleared so the next block shows that a declined delete still sets the flag.
    list.marks().listChanged = false;
    {
        ScriptedPrompter prompter;
        prompter.expect({1, 26}, Answer::No);
        EXPECT_FALSE(deleteWord(list, prompter, false).done);
        EXPECT_EQ(list.rowCount(), 5);
        EXPECT_TRUE(list.marks().listChanged);
        EXPECT_TRUE(list.marks().writeUndoEnabled);
    }
    ScriptedPrompter prompter;
    prompter.expect({1, 26}, Answer::Yes);
    EXPECT_TRUE(deleteWord(list, prompter, false).done);
    EXPECT_EQ(texts(), (std::vector<std::string>{"vor", "Schmerz" + NS, LB, "nach"}));
}

// After zap empties the list, deleteWord gives the same {1,25} it gives on the first row.
TEST_F(WordCommands, DeleteWordOnAnEmptyListIsRefused)
{
    ASSERT_TRUE(list.zap());
    ScriptedPrompter prompter;
    EXPECT_EQ(refusalOf(deleteWord(list, prompter, false)), (MessageId{1, 25}));
}

// lineChange leaves the row open for editing with its text replaced by a lone line break, and post
// writes it, as the rows read back show.
TEST_F(WordCommands, LineChangeMakesTheRowALineBreak)
{
    ASSERT_TRUE(list.setCurrentPosition(1));
    ASSERT_TRUE(lineChange(list));
    EXPECT_TRUE(list.isEditing());
    EXPECT_EQ(list.editRow().text, LB);
    ASSERT_FALSE(list.post().has_value());
    EXPECT_EQ(reread()[1].text, LB);
}

// A row at 5000 sorts between vor and the refrain and becomes row 1. noSpace opens an edit with
// the mark appended. Once that is posted, a second call finds the mark already there, refuses with
// {1,43}, appends the mark to the message text and opens no edit.
TEST_F(WordCommands, NoSpaceAppendsTheMarkOnceThenRefuses)
{
    ASSERT_TRUE(list.appendRow(makeRow(5000, "Hal")) == std::nullopt);
    ASSERT_TRUE(list.setCurrentPosition(1));
    ASSERT_EQ(list.row(1).text, "Hal");
    EXPECT_TRUE(noSpace(list).done);
    EXPECT_EQ(list.editRow().text, "Hal" + NS);
    ASSERT_FALSE(list.post().has_value());

    const WordCommandResult again = noSpace(list);
    EXPECT_FALSE(again.done);
    ASSERT_TRUE(again.message);
    EXPECT_EQ(again.message->message, (MessageId{1, 43}));
    EXPECT_EQ(again.message->appendText, " " + NS);
    EXPECT_EQ(again.message->icon, PromptIcon::Information);
    EXPECT_FALSE(list.isEditing());
}

// withNoSpaceMark returns the text with the mark added, or nullopt for a text that already ends
// with the mark or is a lone line break; an empty text becomes the mark alone.
TEST_F(WordCommands, NoSpaceMarkRules)
{
    EXPECT_EQ(withNoSpaceMark(""), NS);
    EXPECT_EQ(withNoSpaceMark("Hal"), "Hal" + NS);
    EXPECT_EQ(withNoSpaceMark("Hal" + NS), std::nullopt);
    EXPECT_EQ(withNoSpaceMark(LB), std::nullopt);
}

// newWord starts an insert whose row takes the current row's time, 10500 here. It sets newRow and
// turns the word commands off, and a second call during that insert returns false. cancel drops
// the row and turns the commands back on, and a new row that is posted makes six rows.
TEST_F(WordCommands, NewWordTakesTheCurrentTimeAndACancelLeavesNoRow)
{
    ASSERT_TRUE(list.setCurrentPosition(2));
    ASSERT_TRUE(newWord(list));
    EXPECT_EQ(list.state(), EditState::Insert);
    EXPECT_EQ(list.editRow().zeit, 10500);
    EXPECT_TRUE(list.marks().newRow);
    EXPECT_FALSE(list.marks().wordCommandsEnabled);
    EXPECT_FALSE(newWord(list)); // one new row at a time
    list.cancel();
    EXPECT_EQ(list.rowCount(), 5);
    EXPECT_TRUE(list.marks().wordCommandsEnabled);

    ASSERT_TRUE(newWord(list));
    list.setText("neu");
    ASSERT_FALSE(list.post().has_value());
    EXPECT_EQ(reread().size(), 6u);
}

// recNosAt keeps the marked rows by record number before the copy. positionsOf finds them after
// the copies at 0, 500 and 2000 have pushed them from positions 1 to 3 down to 4 to 6.
TEST_F(WordCommands, MarksSurviveACopyAsRecordNumbers)
{
    const std::vector<std::uint32_t> marks = recNosAt(list, refrain);
    ASSERT_TRUE(copyRows(list, refrain, 0).done);
    // Three copies now stand before the refrain in the list.
    EXPECT_EQ(positionsOf(list, marks), (std::vector<int>{4, 5, 6}));
}

} // namespace
} // namespace versilla::lyrics::test
