// Tab 4: the assignment text in s5_text and the automatic assignment.
#include "SongBuilder.h"
#include "TextFixture.h"

#include "app/Text.h"
#include "app/WorkspaceState.h"
#include "lyrics/AssignmentList.h"

#include <QPushButton>
#include <QTabWidget>

namespace versilla::app::testing {
namespace {

using namespace std::string_literals;

// QTextCursor::selectedText returns line breaks as U+2029 paragraph separators. Mapping them to
// '\n' lets selections be compared with the byte text, where each line ends with a line-mark byte
// and '\n'.
QString selectedText(QTextEdit* edit) {
    QString text = edit->textCursor().selectedText();
    text.replace(QChar(0x2029), QLatin1Char('\n'));
    return text;
}

TEST_F(TextTest, EnteringTab4BuildsTheAssignmentText) {
    window->state().manualMode = true;
    tab4().s5_eintragen->setEnabled(true);
    // enterTab returns true when it rebuilt the assignment text. This input shows the rules: outer
    // blanks are trimmed, the double space becomes one, CR LF becomes the line-mark byte plus
    // '\n', the hyphen at the start of a line is dropped and the last line end is removed.
    EXPECT_TRUE(tab4().enterTab("  Hal-lo  Welt \r\n-Zwei\r\n"));
    EXPECT_EQ(fromQString(tab4().s5_text->toPlainText()), "Hal-lo Welt\xB6\nZwei");
    // After a rebuild the cursor sits at position 0 with no selection, manual mode is switched off
    // and s5_eintragen is disabled, so no earlier assignment step carries over.
    EXPECT_EQ(tab4().s5_text->textCursor().position(), 0);
    EXPECT_FALSE(tab4().s5_text->textCursor().hasSelection());
    EXPECT_FALSE(tab4().s5_eintragen->isEnabled());
    EXPECT_FALSE(window->state().manualMode);
    EXPECT_TRUE(tab4().s5_text->isReadOnly());
}

TEST_F(TextTest, SameTextKeepsTheAssignmentTextAndPosition) {
    ASSERT_TRUE(tab4().enterTab("Hal-lo Welt\r\nZwei"));
    // setNextPosition(7) and showSelection(4, 3) stand for a step already taken: in "Hal-lo Welt",
    // positions 4 to 6 are "lo ".
    tab4().textState().setNextPosition(7);
    tab4().showSelection(4, 3);
    tab4().s5_eintragen->setEnabled(true);

    // The same text makes enterTab return false and keep everything: next position 7, the "lo "
    // selection and the enabled s5_eintragen.
    EXPECT_FALSE(tab4().enterTab("Hal-lo Welt\r\nZwei"));
    EXPECT_EQ(tab4().textState().nextPosition(), 7);
    EXPECT_EQ(selectedText(tab4().s5_text), "lo ");
    EXPECT_TRUE(tab4().s5_eintragen->isEnabled());

    // One changed character rebuilds and starts over.
    EXPECT_TRUE(tab4().enterTab("Hal-lo Welt\r\nZwei!"));
    EXPECT_EQ(tab4().textState().nextPosition(), 0);
    EXPECT_EQ(fromQString(tab4().s5_text->toPlainText()), "Hal-lo Welt\xB6\nZwei!");

    // A forgotten hand-over (a song was opened) rebuilds even the same text.
    tab4().forgetHandedText();
    EXPECT_TRUE(tab4().enterTab("Hal-lo Welt\r\nZwei!"));
}

TEST_F(TextTest, SyllableSelectionsHighlightExactlyTheStepsBytes) {
    // Positions after a line end must match byte positions: the line feed is one position.
    ASSERT_TRUE(tab4().enterTab("Herz \xB7Schmerz\r\nzwei-te Zei\xACle\r\nEnde"));
    // textState().text() is the built assignment text as bytes. Each syllableStep from a position
    // gives a selection start, a length and the next position, and the box selection must show
    // exactly those bytes.
    const std::string text = tab4().textState().text();
    int position = 0;
    // The guard of 20 steps stops the loop if a step ever failed to advance. The check after the
    // loop then shows that the steps reached the end of the text.
    for (int guard = 0; guard < 20 && position < static_cast<int>(text.size()); ++guard) {
        const lyrics::SyllableStep step = lyrics::syllableStep(text, position);
        tab4().showSelection(step.selStart, step.selLength);
        std::string expected = text.substr(static_cast<std::size_t>(step.selStart),
                                           static_cast<std::size_t>(step.selLength));
        EXPECT_EQ(fromQString(selectedText(tab4().s5_text)), expected) << "at " << position;
        position = step.nextPosition;
    }
    EXPECT_EQ(position, static_cast<int>(text.size()));
}

TEST_F(TextTest, SelectionStaysVisibleWithoutFocus) {
    // The Inactive highlight colours equal the Active ones, so the current syllable stays marked
    // while a button, not the box, has focus.
    const QPalette palette = tab4().s5_text->palette();
    EXPECT_EQ(palette.color(QPalette::Inactive, QPalette::Highlight),
              palette.color(QPalette::Active, QPalette::Highlight));
    EXPECT_EQ(palette.color(QPalette::Inactive, QPalette::HighlightedText),
              palette.color(QPalette::Active, QPalette::HighlightedText));
}

// Three channel-1 notes at ticks 480, 960 and 1440, each 240 ticks long, at 120 bpm. The
// assignment tests below expect row times of 500, 1000 and 1500 ms from them.
std::string threeNoteSong() {
    workflowtest::Track t;
    t.bpm(0, 120)
        .noteOn(480, 1, 60).noteOff(720, 1, 60)
        .noteOn(960, 1, 62).noteOff(1200, 1, 62)
        .noteOn(1440, 1, 64).noteOff(1680, 1, 64)
        .end(1920);
    return workflowtest::songBytes(0, 480, {t});
}

TEST_F(TextTest, AutomaticAssignmentFillsTheListAndShowsTab5) {
    openSong(threeNoteSong());
    tab3().setText("Hal-lo Welt");
    userSwitch(3);
    ASSERT_EQ(window->PageControl1->currentIndex(), 3);
    tab4().s5_abbrechen->setEnabled(true);
    bool abbrechenClicked = false;
    // Recording s5_abbrechen's clicked signal shows that finishing the automatic assignment clicks
    // that button.
    QObject::connect(tab4().s5_abbrechen, &QPushButton::clicked, [&] { abbrechenClicked = true; });
    int currentAtReport = -1;
    // The page index is read when autoAssignFinishing is emitted. At that point it is still 3, and
    // only afterwards does the window move to index 4.
    QObject::connect(&tab4(), &AssignmentTab::autoAssignFinishing,
                     [&] { currentAtReport = window->PageControl1->currentIndex(); });

    // 1/74 is answered Yes to start the assignment, and 1/77 must be shown after it.
    prompter.expect(MessageId{1, 74}, Answer::Yes);
    prompter.expect(MessageId{1, 77});
    tab4().s5_auto->click();

    const auto& rows = ws().list().rows();
    ASSERT_EQ(rows.size(), 3u);
    // "Hal-lo Welt" gives one row per note. The syllable before the hyphen carries the \xA4 byte,
    // the one the word dialog tests call kNoSpace, while "lo" and "Welt" carry nothing.
    EXPECT_EQ(rows[0].text, "Hal\xA4");
    EXPECT_EQ(rows[1].text, "lo");
    EXPECT_EQ(rows[2].text, "Welt");
    // At 120 bpm the 480 ticks before the first note give 500 ms, and the notes at 960 and 1440
    // give 1000 and 1500 ms.
    EXPECT_EQ(rows[0].zeit, 500);
    EXPECT_EQ(rows[1].zeit, 1000);
    EXPECT_EQ(rows[2].zeit, 1500);
    // start is 1 on the first row only and 0 on the row after it.
    EXPECT_EQ(rows[0].start, 1);
    EXPECT_EQ(rows[1].start, 0);
    EXPECT_TRUE(abbrechenClicked);
    EXPECT_EQ(currentAtReport, 3);
    EXPECT_EQ(window->PageControl1->currentIndex(), 4);
    // Tab 5 got its set-up: the staff works on a fresh snapshot of the new rows.
    EXPECT_FALSE(ws().list().marks().staffRefresh);
    EXPECT_EQ(ws().rowSnapshot().size(), 3u);
    EXPECT_EQ(ws().melodyNotes().size(), 3u);
    // The last step's syllable is shown; the next position is the end of the text.
    EXPECT_EQ(selectedText(tab4().s5_text), "Welt");
    // "Hal-lo Welt" is 11 bytes long, so a next position of 11 is the end of the text.
    EXPECT_EQ(tab4().textState().nextPosition(), 11);
}

TEST_F(TextTest, AutomaticAssignmentWithMoreSyllablesStopsOnTheLastNote) {
    // Four syllables meet three notes: "Ein", the hyphenated syllable and "nes " take the notes,
    // and position 13 is where "Lied" begins.
    openSong(threeNoteSong());
    tab3().setText("Ein sch\xF6-nes Lied");
    userSwitch(3);
    ASSERT_EQ(window->PageControl1->currentIndex(), 3);
    prompter.expect(MessageId{1, 74}, Answer::Yes);
    prompter.expect(MessageId{1, 77});
    tab4().s5_auto->click();
    ASSERT_EQ(ws().list().rows().size(), 3u);
    EXPECT_EQ(selectedText(tab4().s5_text), "nes ");
    EXPECT_EQ(tab4().textState().nextPosition(), 13); // "Lied" is left for a manual assignment
}

TEST_F(TextTest, DeclinedOrRefusedAutomaticAssignmentChangesNothing) {
    openSong(threeNoteSong());
    tab3().setText("Hal-lo Welt");
    userSwitch(3);
    ASSERT_EQ(window->PageControl1->currentIndex(), 3);
    // Answering No at 1/74 stops before anything is written, so there are no rows and the page
    // index stays at 3.
    prompter.expect(MessageId{1, 74}, Answer::No);
    tab4().s5_auto->click();
    EXPECT_TRUE(ws().list().rows().empty());
    EXPECT_EQ(window->PageControl1->currentIndex(), 3);

    // A selection that does not start at the beginning is no intro.
    select(tab4().s5_text, 4, 2);
    // Here Yes is followed by the refusal 1/75, and again neither the rows nor the page change.
    prompter.expect(MessageId{1, 74}, Answer::Yes);
    prompter.expect(MessageId{1, 75});
    tab4().s5_auto->click();
    EXPECT_TRUE(ws().list().rows().empty());
    EXPECT_EQ(window->PageControl1->currentIndex(), 3);
}

TEST_F(TextTest, RefusedRowIsShownAndDropped) {
    // The second note falls on the song's end: its row's time is outside the song
    // and the save refuses it (1/47).
    workflowtest::Track t;
    // The second note-on lies at tick 960, where the track also ends, and has no note-off, so its
    // row's time falls outside the song.
    t.bpm(0, 120).noteOn(480, 1, 60).noteOff(720, 1, 60).noteOn(960, 1, 62).end(960);
    openSong(workflowtest::songBytes(0, 480, {t}));
    tab3().setText("eins zwei drei");
    userSwitch(3);
    ASSERT_EQ(window->PageControl1->currentIndex(), 3);
    prompter.expect(MessageId{1, 74}, Answer::Yes);
    prompter.expect(MessageId{1, 47});
    tab4().s5_auto->click();
    // Only the first row, "eins", is kept. The refused row is dropped, editing is closed, and the
    // window stays on tab 4 with the refused syllable "zwei " selected.
    ASSERT_EQ(ws().list().rows().size(), 1u);
    EXPECT_EQ(ws().list().rows()[0].text, "eins");
    EXPECT_FALSE(ws().list().isEditing());
    EXPECT_EQ(window->PageControl1->currentIndex(), 3);
    EXPECT_EQ(selectedText(tab4().s5_text), "zwei ");
}

TEST_F(TextTest, EnteringTab4WithCharactersBeyondTheCodePageSaysSo) {
    openSong(threeNoteSong());
    // The text holds characters beyond the code page, so entering tab 4 shows 1/208 once.
    tab3().setTextUtf8("\xD0\x9B\xD1\x8E-\xD0\xB4\xD0\xB8");
    prompter.expect(MessageId{1, 208});
    userSwitch(3);
    ASSERT_EQ(window->PageControl1->currentIndex(), 3);
    // allAnswered confirms that the one queued message was shown during the switch.
    EXPECT_TRUE(prompter.allAnswered());
    // Coming back to the same text asks nothing again.
    userSwitch(2);
    // Nothing is queued now, so a second 1/208 on returning to the same text would fail the
    // prompter.
    userSwitch(3);
}

} // namespace
} // namespace versilla::app::testing
