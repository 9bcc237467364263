/*
 * Tests the lyric search and replace functions against seven fixture rows that spell the same word
 * with different case, with a trailing no-space mark or as part of a longer word. findWord moves
 * the list's current position to a match and reports a miss as an information message.
 * checkReplacement refuses a new text through a fixed order of checks. replaceText applies one of
 * three replace rules and asks the ScriptedPrompter only when a rule calls for it. replaceUmlauts
 * rewrites umlauts only after a confirmation.
 */
#include "ListFixture.h"

#include "ScriptedPrompter.h"
#include "lyrics/Marks.h"
#include "lyrics/SearchReplace.h"

namespace versilla::lyrics::test {
namespace {

using testsupport::ScriptedPrompter;

// One-character strings for the marks, so test texts can join them to plain words with +.
const std::string NS(1, kNoSpace);
const std::string LB(1, kLineBreak);
const std::string PS(1, kProtectedSpace);

// Rows 0 to 6 hold, in time order: Mein, Herz with a no-space mark, a word with a protected space,
// Herz, Herzen, lower-case herz and Herz again; the tests below refer to them by these positions.
class SearchReplace : public ListTest {
protected:
    void SetUp() override
    {
        ListTest::SetUp();
        // A non-empty result from appendRow counts as a failure, and the ASSERT stops SetUp at the
        // first row that is refused.
        for (const Row& r : {makeRow(1000, "Mein"), makeRow(2000, "Herz" + NS), makeRow(3000, "w\xE4n" + PS + "de"),
                             makeRow(4000, "Herz"), makeRow(5000, "Herzen"), makeRow(6000, "herz"),
                             makeRow(7000, "Herz")})
            ASSERT_FALSE(list.appendRow(r).has_value());
        // Puts the cursor on row 0, where every test that sets no position starts.
        list.first();
    }
    std::string currentText() const { return list.row(list.currentPosition()).text; }
};

// upperCase1252 raises lower-case Windows-1252 letters, including those outside ASCII, while
// characters without a capital in that range and the mark characters pass through unchanged.
TEST(UpperCase1252, LettersAndUmlautsBecomeCapitals)
{
    EXPECT_EQ(upperCase1252("herz"), "HERZ");
    EXPECT_EQ(upperCase1252("\xE4\xF6\xFC\xE9"), "\xC4\xD6\xDC\xC9");    // äöüé
    EXPECT_EQ(upperCase1252("\xDF\xB5\xF7"), "\xDF\xB5\xF7");             // ß µ ÷ stay
    EXPECT_EQ(upperCase1252("\x9A\x9C\x9E\xFF"), "\x8A\x8C\x8E\x9F");     // š œ ž ÿ
    EXPECT_EQ(upperCase1252("a" + NS + PS + LB), "A" + NS + PS + LB);     // marks stay
}

// The search compares in upper case and matches parts of a text, so herz finds Herz with its mark
// and the accented capital finds the lower-case word. Start searches from row 0 whatever the
// cursor; AfterCurrent looks only at rows after the current one, which is why zen misses Herzen on
// row 4.
TEST_F(SearchReplace, SearchFindsInUpperCaseIncludingUmlauts)
{
    struct Case {
        const char* word;
        SearchFrom from;
        int startRow;
        // Row the cursor must land on.
        int foundRow; // -1: miss
    } cases[] = {
        {"herz", SearchFrom::Start, 3, 1},       // «Herz¤»
        {"\xC4N", SearchFrom::Start, 0, 2},      // «ÄN» finds «wän·de»
        {"herz", SearchFrom::AfterCurrent, 1, 3},
        {"zen", SearchFrom::AfterCurrent, 4, -1}, // only before or at the current row
        {"", SearchFrom::Start, 2, -1},           // an empty word never matches
        {"Herz", SearchFrom::AfterCurrent, 6, -1}, // after the last row
        {"Liebe", SearchFrom::Start, 5, -1},
    };
    // Each case sets its own start row, so a cursor move from one case does not carry over to the
    // next.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.word);
        ASSERT_TRUE(list.setCurrentPosition(c.startRow));
        const WordCommandResult r = findWord(list, c.word, c.from);
        // A hit is done, carries no message and leaves the cursor on the found row.
        if (c.foundRow >= 0) {
            EXPECT_TRUE(r.done);
            EXPECT_FALSE(r.message);
            EXPECT_EQ(list.currentPosition(), c.foundRow);
        } else {
            // A miss gives {1,70} when searching from Start and {1,71} after the current row, and
            // the cursor stays where it was.
            EXPECT_FALSE(r.done);
            ASSERT_TRUE(r.message);
            EXPECT_EQ(r.message->message, (MessageId{1, c.from == SearchFrom::Start ? 70 : 71}));
            EXPECT_EQ(r.message->icon, PromptIcon::Information);
            EXPECT_EQ(list.currentPosition(), c.startRow);
        }
    }
}

// checkReplacement compares each candidate with the old text and returns the first refusal that
// applies. Each case is built to fail only at its own check: blank text, then the placement of
// marks, then equality with the old text once spaces and the carriage return are trimmed. Every
// refusal puts focus on the field wort, and the mark cases append the mark concerned to the
// message.
TEST_F(SearchReplace, ReplacementChecksInOrder)
{
    struct Case {
        std::string newText;
        std::optional<MessageId> message;
        // Text expected after the message: a space and the mark concerned, or nothing.
        std::string append;
    } cases[] = {
        {"", MessageId{16, 1}, ""},
        {" \t ", MessageId{16, 1}, ""},
        {NS, MessageId{16, 3}, " " + NS},
        {"a" + NS + "b" + NS, MessageId{16, 4}, " " + NS},
        {"a" + NS + "b", MessageId{16, 5}, " " + NS},
        {"a" + LB, MessageId{16, 8}, " " + LB},
        {LB + LB, MessageId{16, 8}, " " + LB},
        {"  Herz\r", MessageId{23, 3}, ""}, // equal to the old text once trimmed
        {LB, std::nullopt, ""},
        {"Herz" + NS, std::nullopt, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.newText);
        // The old text has a trailing space, which the trimmed comparison ignores, so two spaces,
        // Herz and a carriage return still count as equal.
        const auto refusal = checkReplacement("Herz ", c.newText);
        ASSERT_EQ(refusal.has_value(), c.message.has_value());
        // Accepted texts have no refusal to inspect.
        if (!refusal) continue;
        EXPECT_EQ(refusal->message, *c.message);
        EXPECT_EQ(refusal->appendText, c.append);
        EXPECT_EQ(refusal->focusField, "wort");
    }
}

// AllSilent replaces only rows whose whole text is the search word, rows 3 and 6. Herz with its
// mark, Herzen and lower-case herz stay, though the upper-case search would find them. The count 2
// is appended to message {23,2}, and the dialog closes.
TEST_F(SearchReplace, ReplaceAllWithoutAskingChangesWholeTextMatchesOnly)
{
    ASSERT_TRUE(list.setCurrentPosition(3));
    ScriptedPrompter prompter;
    const ReplaceResult r = replaceText(list, "Herz", "Schmerz", ReplaceRule::AllSilent, prompter);
    EXPECT_FALSE(r.keepDialogOpen);
    EXPECT_EQ(r.replaced, 2);
    ASSERT_TRUE(r.message);
    EXPECT_EQ(r.message->message, (MessageId{23, 2}));
    EXPECT_EQ(r.message->appendText, " 2");
    EXPECT_EQ(texts(), (std::vector<std::string>{"Mein", "Herz" + NS, "w\xE4n" + PS + "de", "Schmerz", "Herzen",
                                                 "herz", "Schmerz"}));
    // Reading the rows again still shows the replacement on row 6.
    reread();
    EXPECT_EQ(texts()[6], "Schmerz");
}

// With an eighth Herz row added, AllAsking asks {23,1} once for each whole-text match: No keeps
// row 3, Yes replaces row 6, Cancel stops at row 7 without replacing it. Only the Yes is counted,
// and the cursor ends back on row 3.
TEST_F(SearchReplace, ReplaceAllAskingWalksYesNoCancel)
{
    ASSERT_TRUE(list.appendRow(makeRow(8000, "Herz")) == std::nullopt);
    ASSERT_TRUE(list.setCurrentPosition(3));
    ScriptedPrompter prompter;
    // The expect calls chain, and the prompter gives the answers in this order.
    prompter.expect({23, 1}, Answer::No).expect({23, 1}, Answer::Yes).expect({23, 1}, Answer::Cancel);
    const ReplaceResult r = replaceText(list, "Herz", "Schmerz", ReplaceRule::AllAsking, prompter);
    EXPECT_EQ(r.replaced, 1);
    ASSERT_TRUE(r.message);
    EXPECT_EQ(r.message->appendText, " 1");
    EXPECT_EQ(texts(), (std::vector<std::string>{"Mein", "Herz" + NS, "w\xE4n" + PS + "de", "Herz", "Herzen", "herz",
                                                 "Schmerz", "Herz"}));
    EXPECT_EQ(list.currentPosition(), 3); // back on the row the dialog was opened for
}

// CurrentOnly changes only the row under the cursor, here to a lone line break, and gives no
// message on success; row 3, which has the same text, is left alone.
TEST_F(SearchReplace, ReplaceCurrentOnlyAndLineBreak)
{
    ASSERT_TRUE(list.setCurrentPosition(6));
    ScriptedPrompter prompter;
    ReplaceResult r = replaceText(list, "Herz", LB, ReplaceRule::CurrentOnly, prompter);
    EXPECT_EQ(r.replaced, 1);
    EXPECT_FALSE(r.message);
    EXPECT_EQ(list.row(6).text, LB);
    EXPECT_EQ(list.row(3).text, "Herz");

    // Replacing the line break with itself is refused with {23,3}, the same id checkReplacement
    // gives for an unchanged text, and the dialog stays open.
    r = replaceText(list, LB, LB, ReplaceRule::CurrentOnly, prompter);
    EXPECT_TRUE(r.keepDialogOpen);
    ASSERT_TRUE(r.message);
    EXPECT_EQ(r.message->message, (MessageId{23, 3}));
}

// A matching row beyond the song length makes the save rules refuse the whole replace with {1,47}
// before any prompt. The prompter expects no question, and no row ends up with the new text.
TEST_F(SearchReplace, ReplaceRefusedByTheSaveRulesChangesNothing)
{
    // A row beyond the song length (as an import may leave it) matches too.
    list.marks().bulkUpdate = true;
    // The row is appended while bulkUpdate is set, and the flag is cleared at once, so only the
    // replace runs under the normal rules.
    ASSERT_TRUE(list.appendRow(makeRow(songLength + 10, "Herz")) == std::nullopt);
    list.marks().bulkUpdate = false;
    ASSERT_TRUE(list.setCurrentPosition(3));
    ScriptedPrompter prompter; // nothing is asked before the check
    const ReplaceResult r = replaceText(list, "Herz", "Schmerz", ReplaceRule::AllAsking, prompter);
    ASSERT_TRUE(r.message);
    EXPECT_EQ(r.message->message, (MessageId{1, 47}));
    EXPECT_EQ(r.replaced, 0);
    // Reads the rows again to check that none of them got the replacement.
    for (const Row& row : reread())
        EXPECT_NE(row.text, "Schmerz");
}

// replaceUmlautsIn writes each umlaut and ß as two letters, turns * into +, leaves marks in place
// and counts every changed character: Grü·ße* gives 3, for ü, ß and *. replaceUmlauts asks {1,140}
// first. No changes nothing; Yes rewrites all rows and reports 4 changed characters with {1,141}:
// 1 from wän·de and 3 from the new row.
TEST_F(SearchReplace, UmlautsAreReplacedAndCounted)
{
    int count = 0;
    EXPECT_EQ(replaceUmlautsIn("Gr\xFC" + PS + "\xDF" + "e*", count), "Grue" + PS + "sse+");
    EXPECT_EQ(count, 3);
    count = 0;
    EXPECT_EQ(replaceUmlautsIn("\xC4\xD6\xDC\xE4\xF6\xFC", count), "AeOeUeaeoeue");
    EXPECT_EQ(count, 6);

    // The time 9000 sorts this row after the seven fixture rows, at position 7.
    ASSERT_TRUE(list.appendRow(makeRow(9000, "Gr\xFC" + PS + "\xDF" + "e*")) == std::nullopt);
    {
        ScriptedPrompter prompter;
        prompter.expect({1, 140}, Answer::No);
        EXPECT_EQ(replaceUmlauts(list, prompter).replaced, 0);
        EXPECT_EQ(list.row(7).text, "Gr\xFC" + PS + "\xDF" + "e*");
    }
    ScriptedPrompter prompter;
    prompter.expect({1, 140}, Answer::Yes);
    const ReplaceResult r = replaceUmlauts(list, prompter);
    EXPECT_EQ(r.replaced, 4); // «wän·de» and «Grü·ße*»
    ASSERT_TRUE(r.message);
    EXPECT_EQ(r.message->message, (MessageId{1, 141}));
    EXPECT_EQ(r.message->appendText, " 4");
    const std::vector<Row> rows = reread();
    EXPECT_EQ(rows[2].text, "waen" + PS + "de");
    EXPECT_EQ(rows[7].text, "Grue" + PS + "sse+");
}

} // namespace
} // namespace versilla::lyrics::test
