// Play, Stop and Continue in the window, the lock-down, the karaoke highlight
// and the taps of the manual assignment. The player runs on a manual clock and
// timer: the test moves time, nothing sleeps.
#include "FlowFixture.h"

#include "ManualClock.h"
#include "app/AssignmentTab.h"
#include "app/KaraokeTab.h"
#include "app/ListUndo.h"
#include "app/LyricTextTab.h"
#include "app/PlaybackControl.h"
#include "app/PlayerPanel.h"
#include "app/SongFactsPanel.h"
#include "app/StaffTab.h"
#include "app/TMidi.h"
#include "app/WordTableTab.h"
#include "app/WritingPanel.h"
#include "app/MainMenu.h"
#include "core/TMidiFile.h"
#include "lyrics/Marks.h"
#include "player/TMidiOutput.h"
#include "song/TempoList.h"

#include <QAction>
#include <QCheckBox>
#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTextCursor>
#include <QTableView>
#include <QTextEdit>
#include <QDir>
#include <QFile>
#include <QStyle>

#include <cmath>
#include <QtTest/QTest>

namespace versilla::app::testing {
namespace {

using testsupport::ManualClock;
using testsupport::ManualTimer;

// Page indices of PageControl1 used below; the staff page is switched to by its number, 4.
constexpr int kKaraoke = 0, kWords = 1, kAssign = 3;

// Off while playing, on again after Stop.
const char* const kLocked[] = {"s1_st",        "s1_tempoauswahl", "s1_oeffnen",    "s1_speichern", "Datei1",
                               "Bearbeiten1",  "Info1",           "s2_zs",         "s2_neuanlage", "wwDBGrid2",
                               "s2_zielzeit",  "s2_suchwort",     "Panel8",        "s5_loeschen",  "s5_zeit",
                               "s5_auto",      "s5_grid",         "wwDBNavigator1", "s6_zumEnde",  "s6_auto"};

// Fixture that plays on a manual clock and timer: nothing runs until run() moves time, so each
// case is exact and never sleeps.
class PlayTest : public FlowTest {
protected:
    void SetUp() override {
        FlowTest::SetUp();
        // The player is given the fixture's clock and timer, so every tick the window plays comes
        // from run().
        playback = core::PlaybackSetup{clock, timer, false};
    }
    // Opens the standard song and the first output port; ports[0] then records every message sent.
    std::unique_ptr<TForm1> playWindow() {
        auto window = openedWindow();
        window->port().selectDevice(0);
        EXPECT_TRUE(window->port().open());
        return window;
    }
    /// Moves the play clock `ms` forward in steps of 1 ms, then lets the window
    /// take what the hook handed over.
    void run(TForm1& window, int ms) {
        for (int i = 0; i < ms; ++i) {
            clock->advance(1);
            timer->fire();
            while (window.songObject().ProcessTimerMessage()) {
            }
        }
        QApplication::processEvents();
        window.playback().flushDisplayUpdate();
    }
    // QAbstractButton::click does nothing on a disabled button, so the button must be enabled or
    // the case would pass without clicking.
    void click(QPushButton* button) {
        ASSERT_TRUE(button->isEnabled()) << button->objectName().toStdString();
        button->click();
    }
    static QWidget* control(TForm1& window, const char* name) {
        // Returns null for an unknown object name, which the lock-down check turns into a failure
        // naming the control.
        return window.findChild<QWidget*>(QLatin1String(name));
    }
    // Counts every message with a Note On status on any channel, including those with velocity 0.
    int notesSent() const {
        int notes = 0;
        for (const auto& m : ports[0]->messages())
            if (!m.bytes.empty() && (m.bytes[0] & 0xF0) == 0x90) ++notes;
        return notes;
    }

    // The clock starts at a nonzero value, so play positions do not rely on the clock reading
    // zero.
    std::shared_ptr<ManualClock> clock = std::make_shared<ManualClock>(100000);
    std::shared_ptr<ManualTimer> timer = std::make_shared<ManualTimer>();
};

TEST_F(PlayTest, PlayLocksTheWindowAndStopReleasesIt) {
    auto window = playWindow();
    PlayerPanel& player = *window->Panel2;
    click(player.s1_abspielen);
    // Play also turns on the manual mode in which taps are taken.
    EXPECT_TRUE(window->state().playing);
    EXPECT_TRUE(window->state().manualMode);
    for (const char* name : kLocked) {
        ASSERT_NE(control(*window, name), nullptr) << name;
        EXPECT_FALSE(control(*window, name)->isEnabled()) << name;
    }
    EXPECT_FALSE(window->findChild<QAction*>(QStringLiteral("Speichern1"))->isEnabled());
    EXPECT_FALSE(player.s1_abspielen->isEnabled());
    EXPECT_FALSE(player.s1_weiter->isEnabled());
    EXPECT_FALSE(window->Panel1->s1_spurname->isEnabled());
    // Switched on, inside the disabled Panel8: the taps come from the keys.
    EXPECT_FALSE(window->TabSheet5->s5_eintragen->testAttribute(Qt::WA_ForceDisabled));
    // Stop waits for the first display update on a song with lyrics.
    EXPECT_FALSE(player.s1_stopp->isEnabled());
    // 30 s of play is enough for the first display update, after which Stop turns on.
    run(*window, 30000);
    EXPECT_TRUE(player.s1_stopp->isEnabled());
    EXPECT_GT(notesSent(), 0);

    click(player.s1_stopp);
    EXPECT_FALSE(window->state().playing);
    EXPECT_FALSE(window->state().manualMode);
    for (const char* name : kLocked) EXPECT_TRUE(control(*window, name)->isEnabled()) << name;
    EXPECT_TRUE(player.s1_abspielen->isEnabled());
    EXPECT_TRUE(player.s1_weiter->isEnabled());
    EXPECT_FALSE(player.s1_stopp->isEnabled());
    EXPECT_TRUE(window->TabSheet5->s5_eintragen->testAttribute(Qt::WA_ForceDisabled));
    EXPECT_TRUE(window->workspace().flags().continueAllowed);
    // Stopping on the karaoke page records it as stopTab, and the word table's target time field
    // takes the stop time.
    EXPECT_EQ(window->state().stopTab, kKaraoke);
    EXPECT_EQ(window->TabSheet2->s2_zielzeit->text(), QString::number(window->state().stopTime));
    // Stop silences every channel.
    const auto messages = ports[0]->messages();
    // Stop sends at least one message per channel, sixteen in all; the last is Control Change on
    // channel 16, controller 120 (All Sound Off), value 0.
    ASSERT_GE(messages.size(), 16u);
    EXPECT_EQ(messages.back().bytes, (std::vector<std::uint8_t>{0xBF, 120, 0}));
}

TEST_F(PlayTest, NothingSoundsAfterStopSilencedTheChannels) {
    auto window = playWindow();
    click(window->Panel2->s1_abspielen);
    run(*window, 30000);
    // A step posted just before the stop runs after it.
    clock->advance(2000);
    // Posts a player step that is still pending when Stop is clicked.
    timer->fire();
    click(window->Panel2->s1_stopp);
    // Runs the pending step only after Stop; the silencing message must stay last, so that step
    // sent nothing.
    while (window->songObject().ProcessTimerMessage()) {
    }
    EXPECT_EQ(ports[0]->messages().back().bytes, (std::vector<std::uint8_t>{0xBF, 120, 0}));
    // Continue sounds again.
    const int before = notesSent();
    // Continue is allowed after a Stop and sends notes again.
    click(window->Panel2->s1_weiter);
    run(*window, 5000);
    EXPECT_GT(notesSent(), before);
}

TEST_F(PlayTest, AStartTimeOneMillisecondPastTheEndIsRefused) {
    auto window = playWindow();
    const int length = window->workspace().facts().songLengthMs;
    // A start time one millisecond past the song's length is refused with message {1, 21}; the
    // length itself is accepted.
    window->workspace().setStartTime(length + 1);
    prompter.expect(MessageId{1, 21});
    window->Panel2->s1_abspielen->click();
    prompter.verify();
    EXPECT_FALSE(window->state().playing);

    window->workspace().setStartTime(length);
    window->Panel2->s1_abspielen->click();
    EXPECT_TRUE(window->state().playing);
}

TEST_F(PlayTest, TheHighlightFollowsTheSongAndStopContinueKeepIt) {
    auto window = playWindow();
    click(window->Panel2->s1_abspielen);
    // Drawing waits for the first lyric at or after the start tick.
    EXPECT_TRUE(window->playback().drawingSuspended());
    // While drawing is held back the karaoke page has its updates switched off.
    EXPECT_FALSE(window->TabSheet1->updatesEnabled());
    run(*window, 30000);
    EXPECT_FALSE(window->playback().drawingSuspended());
    EXPECT_TRUE(window->TabSheet1->updatesEnabled());
    // selLength is the sung part of the top pane, which the text field shows as its selection.
    const int sung = window->karaoke().top().selLength;
    EXPECT_GT(sung, 0);
    EXPECT_EQ(window->TabSheet1->s1_oben->textCursor().selectionEnd(), sung);

    click(window->Panel2->s1_stopp);
    const auto top = window->karaoke().top();
    const int playMs = window->songObject().GetPlayMs();
    run(*window, 5000);  // the clock is stopped: nothing moves
    // The play position does not move between Stop and Continue.
    EXPECT_EQ(window->songObject().GetPlayMs(), playMs);
    click(window->Panel2->s1_weiter);
    // Continue keeps the highlight where Stop left it.
    EXPECT_EQ(window->karaoke().top().selLength, top.selLength);
    EXPECT_TRUE(window->Panel2->s1_stopp->isEnabled());
    run(*window, 10000);
    // At least 9990 of the 10000 ms just run must reach the play position.
    EXPECT_GE(window->songObject().GetPlayMs(), playMs + 9990);
    // The sung part grew, or the highlight moved on to another pane.
    EXPECT_TRUE(window->karaoke().top().selLength > top.selLength || window->karaoke().active() != player::PaneId::Top);
}

TEST_F(PlayTest, AStopBeforeTheFirstLyricLetsTheKaraokePageDrawAgain) {
    auto window = playWindow();
    click(window->Panel2->s1_abspielen);
    ASSERT_FALSE(window->TabSheet1->updatesEnabled());
    // The port fails long before the first lyric is sung.
    window->port().close();
    prompter.expect(MessageId{1, 23});
    run(*window, 1000);
    prompter.verify();
    EXPECT_FALSE(window->state().playing);
    // Stopping before the first lyric must switch the karaoke page's updates on again, or it stays
    // frozen.
    EXPECT_TRUE(window->TabSheet1->updatesEnabled());
}

TEST_F(PlayTest, AStartTimeCatchesUpSilently) {
    auto window = playWindow();
    window->workspace().setStartTime(60000);
    // Clears what was sent before, so only the catch-up and the play that follows are counted.
    ports[0]->clear();
    click(window->Panel2->s1_abspielen);
    // The catch-up sent nothing, but the panes reached the start position.
    EXPECT_EQ(notesSent(), 0);
    EXPECT_EQ(window->songObject().GetPlayMs(), 60000);
    run(*window, 1);
    // One millisecond later the panes show something sung up to the start position.
    EXPECT_GT(window->karaoke().top().selLength + window->karaoke().bottom().selLength, 0);
    // Drawing still waits for the first lyric sung after the start time.
    EXPECT_TRUE(window->playback().drawingSuspended());
    run(*window, 20000);
    EXPECT_FALSE(window->playback().drawingSuspended());
    EXPECT_GT(notesSent(), 0);
}

TEST_F(PlayTest, OnTheWordTableTheCursorSkipsTheFirstLyricThenFollows) {
    auto window = playWindow();
    ASSERT_TRUE(window->PageControl1->userSwitch(kWords));
    click(window->Panel2->s1_abspielen);
    run(*window, 40000);
    // Every lyric but the first moved the cursor one row.
    const int handed = static_cast<int>(window->karaoke().top().entryCounter);
    EXPECT_GT(handed, 3);
    EXPECT_EQ(window->workspace().list().currentPosition(), handed - 1);
}

TEST_F(PlayTest, TheSongEndsByItselfAndContinueIsOff) {
    auto window = playWindow();
    // Starting 200 ms before the end, 3000 ms of play reach the end, and ending by itself forbids
    // Continue.
    window->workspace().setStartTime(window->workspace().facts().songLengthMs - 200);
    click(window->Panel2->s1_abspielen);
    run(*window, 3000);
    EXPECT_FALSE(window->state().playing);
    EXPECT_FALSE(window->Panel2->s1_weiter->isEnabled());
    EXPECT_FALSE(window->workspace().flags().continueAllowed);
}

TEST_F(PlayTest, AFailingPortStopsWithMessage23) {
    auto window = playWindow();
    click(window->Panel2->s1_abspielen);
    // The port is closed while the song plays, so the next send fails and play stops with message
    // {1, 23}.
    window->port().close();
    prompter.expect(MessageId{1, 23});
    run(*window, 3000);
    prompter.verify();
    EXPECT_FALSE(window->state().playing);
    EXPECT_FALSE(window->Panel2->s1_weiter->isEnabled());
    EXPECT_FALSE(window->workspace().flags().continueAllowed);
}

/// Tab 4 with the lyric text «Hal-lo Welt» / «Zwei» and an empty list.
class TapTest : public PlayTest {
protected:
    // The lyric text goes on tab 4 with CRLF line ends; then the assignment page is shown and its
    // list emptied with message {1, 37} answered Yes, so taps start from an empty list.
    std::unique_ptr<TForm1> tapWindow() {
        auto window = playWindow();
        window->TabSheet4->setText("Hal-lo Welt\r\nZwei\r\n");
        EXPECT_TRUE(window->PageControl1->userSwitch(kAssign));
        prompter.expect(MessageId{1, 37}, Answer::Yes);
        window->TabSheet5->s5_loeschen->click();
        prompter.verify();
        EXPECT_EQ(window->workspace().list().rowCount(), 0);
        return window;
    }
    // Only each row's time and text are compared.
    std::vector<std::pair<int, std::string>> rows(TForm1& window) {
        std::vector<std::pair<int, std::string>> out;
        const lyrics::AssignmentList& list = window.workspace().list();
        for (int i = 0; i < list.rowCount(); ++i) out.emplace_back(list.row(i).zeit, list.row(i).text);
        return out;
    }
    // Space sent to the window is a tap.
    void tap(TForm1& window) { QTest::keyClick(&window, Qt::Key_Space); }
};

TEST_F(TapTest, TapsWithoutSelectionAssignFromTheFirstSyllable) {
    auto window = tapWindow();
    click(window->Panel2->s1_abspielen);
    EXPECT_TRUE(window->Panel2->s1_anzeigetext->isVisible() || !window->Panel2->s1_anzeigetext->isHidden());
    // Ending the assignment is off while the song plays.
    EXPECT_FALSE(window->TabSheet5->s5_abbrechen->isEnabled());
    run(*window, 1000);
    tap(*window);
    run(*window, 500);
    // Return counts as a tap too: three presses at 1000, 1500 and 2000 ms give «Hal» with the
    // no-space mark (from its hyphen), «lo» and «Welt»; the tap on the last syllable of a line
    // also writes the line-break row at the same time.
    QTest::keyClick(window.get(), Qt::Key_Return);
    run(*window, 500);
    tap(*window);
    const std::string br(1, static_cast<char>(lyrics::kLineBreak));
    const std::string ns(1, static_cast<char>(lyrics::kNoSpace));
    EXPECT_EQ(rows(*window), (std::vector<std::pair<int, std::string>>{
                                 {1000, "Hal" + ns}, {1500, "lo"}, {2000, "Welt"}, {2000, br}}));

    // Stop and Continue keep the position: the next tap takes the next line.
    click(window->Panel2->s1_stopp);
    EXPECT_TRUE(window->TabSheet5->s5_abbrechen->isEnabled());
    click(window->Panel2->s1_weiter);
    // The position was kept at 2000 by Stop, so 100 ms after Continue «Zwei» is given 2100.
    run(*window, 100);
    tap(*window);
    EXPECT_EQ(rows(*window).back(), (std::pair<int, std::string>{2100, "Zwei"}));
    // Nothing left: a tap writes nothing.
    tap(*window);
    // No syllable is left, so the row count stays at five.
    EXPECT_EQ(rows(*window).size(), 5u);
}

TEST_F(TapTest, ASelectedSyllableMakesTheFirstTapTakeTheNextOne) {
    auto window = tapWindow();
    QTextCursor cursor = window->TabSheet5->s5_text->textCursor();
    // Characters 4 to 6 of «Hal-lo Welt» are «lo».
    cursor.setPosition(4);  // «lo»
    cursor.setPosition(6, QTextCursor::KeepAnchor);
    window->TabSheet5->s5_text->setTextCursor(cursor);
    click(window->Panel2->s1_abspielen);
    run(*window, 700);
    tap(*window);
    ASSERT_EQ(rows(*window).size(), 2u);
    // A selected syllable counts as done, so the first tap takes «Welt» at 700 ms, and its line
    // break follows as the second row.
    EXPECT_EQ(rows(*window)[0], (std::pair<int, std::string>{700, "Welt"}));
}

TEST_F(TapTest, TapsAssignOnEveryTabWhileTheSongPlays) {
    auto window = tapWindow();
    ASSERT_TRUE(window->PageControl1->userSwitch(kWords));
    click(window->Panel2->s1_abspielen);
    run(*window, 400);
    tap(*window);
    ASSERT_EQ(rows(*window).size(), 1u);
    // Taps are taken while the word table is shown as well.
    EXPECT_EQ(rows(*window)[0].first, 400);
}

TEST_F(TapTest, ARefusedTapAsksToLeaveTheLoopUntilYes) {
    auto window = tapWindow();
    // At the song's end no syllable can be given a time.
    window->workspace().setStartTime(window->workspace().facts().songLengthMs);
    click(window->Panel2->s1_abspielen);
    // The refused tap brings message {1, 47}; then {1, 120} is asked again after each No until
    // Yes.
    prompter.expect(MessageId{1, 47}).expect(MessageId{1, 120}, Answer::No).expect(MessageId{1, 120}, Answer::Yes);
    tap(*window);
    prompter.verify();
    // The refused row stays unsaved, in edit state.
    EXPECT_TRUE(window->workspace().list().isEditing());
    // Cancelling the refused row leaves the list empty.
    window->workspace().list().cancel();
    EXPECT_EQ(rows(*window).size(), 0u);
}

TEST_F(TapTest, TypedCharactersNeverReachATextFieldWhileTapsAreTaken) {
    auto window = tapWindow();
    // Owned by the window, so it is deleted with it.
    auto* field = new QLineEdit(window.get());
    field->show();
    click(window->Panel2->s1_abspielen);
    run(*window, 300);
    // While taps are taken, typed keys are kept from the field; the space among them makes one
    // row.
    QTest::keyClicks(field, QStringLiteral("a b"));
    EXPECT_TRUE(field->text().isEmpty());
    // The space among them was a tap.
    EXPECT_EQ(rows(*window).size(), 1u);
}

TEST_F(TapTest, EndingTheAssignmentHidesTheIndicatorAndForbidsContinue) {
    auto window = tapWindow();
    click(window->Panel2->s1_abspielen);
    run(*window, 300);
    click(window->Panel2->s1_stopp);
    click(window->TabSheet5->s5_abbrechen);
    EXPECT_TRUE(window->Panel2->s1_anzeigetext->isHidden());
    EXPECT_FALSE(window->Panel2->s1_weiter->isEnabled());
    // Ending the assignment after Stop forbids Continue and hides the tap indicator.
    EXPECT_FALSE(window->workspace().flags().continueAllowed);
    EXPECT_FALSE(window->TabSheet5->s5_abbrechen->isEnabled());
}

TEST_F(TapTest, AnsweringNoToEmptyingKeepsTheRowsButMarksTheList) {
    // Uses the song's own rows, so there is something to keep.
    auto window = playWindow();
    const int before = window->workspace().list().rowCount();
    ASSERT_GT(before, 0);
    prompter.expect(MessageId{1, 37}, Answer::No);
    window->TabSheet5->s5_loeschen->click();
    prompter.verify();
    EXPECT_EQ(window->workspace().list().rowCount(), before);
    // Answering No leaves the rows but marks the list as changed: writing turns off and going back
    // to the written state turns on.
    EXPECT_FALSE(window->Panel9->s1_eintragen->isEnabled());
    EXPECT_TRUE(window->Panel9->s1_rueckgaengig->isEnabled());
    EXPECT_TRUE(window->listChanged());
}

/// Tab 4 after a first tap run without snapping: «Hal¤» 1000, «lo» 1500,
/// «Welt» and its line break 2000, «Zwei» and its line break 2500.
class RetimeTest : public TapTest {
protected:
    // With snapping off the taps keep their exact times; four taps at 1000, 1500, 2000 and 2500 ms
    // give five rows, because «Welt» also writes its line break.
    std::unique_ptr<TForm1> timedWindow() {
        auto window = tapWindow();
        window->TabSheet5->s5_einrasten->setChecked(false);
        click(window->Panel2->s1_abspielen);
        for (int i = 0; i < 4; ++i) {
            run(*window, i == 0 ? 1000 : 500);
            tap(*window);
        }
        click(window->Panel2->s1_stopp);
        click(window->TabSheet5->s5_abbrechen);
        EXPECT_EQ(rows(*window), (std::vector<std::pair<int, std::string>>{
                                     {1000, "Hal" + ns}, {1500, "lo"}, {2000, "Welt"}, {2000, br},
                                     {2500, "Zwei"}}));
        return window;
    }
    // The cursor is anchored at `from` and moved to `to`, so [from, to) is selected.
    void select(TForm1& window, int from, int to) {
        QTextCursor cursor = window.TabSheet5->s5_text->textCursor();
        cursor.setPosition(from);
        cursor.setPosition(to, QTextCursor::KeepAnchor);
        window.TabSheet5->s5_text->setTextCursor(cursor);
    }
    // RetimeTest keeps these as members; TapTest's cases build them locally.
    const std::string br = std::string(1, static_cast<char>(lyrics::kLineBreak));
    const std::string ns = std::string(1, static_cast<char>(lyrics::kNoSpace));
};

TEST_F(RetimeTest, TapsFromASelectionRetimeTheRowsAndCarryTheOffset) {
    auto window = timedWindow();
    // Worked example: «lo» tapped at 1300 instead of 1500 moves by −200 and every later row by the
    // same amount; «Welt» tapped at 1700 instead of 1800 then moves by −100, and «Zwei» goes from
    // 2300 to 2200.
    select(*window, 0, 3); // «Hal»: the taps go on with «lo»
    click(window->Panel2->s1_abspielen);
    EXPECT_EQ(window->Panel2->s1_anzeigetext->text(), QString::fromUtf8("Neu timen ab \xC2\xABlo\xC2\xBB"));
    run(*window, 1300);
    tap(*window); // «lo» 200 ms early: everything after it follows
    EXPECT_EQ(rows(*window), (std::vector<std::pair<int, std::string>>{
                                 {1000, "Hal" + ns}, {1300, "lo"}, {1800, "Welt"}, {1800, br},
                                 {2300, "Zwei"}}));
    run(*window, 400);
    tap(*window); // «Welt» with its line break at 1700
    EXPECT_EQ(rows(*window), (std::vector<std::pair<int, std::string>>{
                                 {1000, "Hal" + ns}, {1300, "lo"}, {1700, "Welt"}, {1700, br},
                                 {2200, "Zwei"}}));
    // Stop ends the run: one step, named for it.
    click(window->Panel2->s1_stopp);
    QAction* undo = window->MainMenu1->Rueckgaengig1;
    // Stop ends the run, so the whole retiming is one undo step and a single undo brings back all
    // the old times.
    EXPECT_TRUE(undo->text().endsWith(QStringLiteral(": Silben neu timen"))) << undo->text().toStdString();
    undo->trigger();
    EXPECT_EQ(rows(*window), (std::vector<std::pair<int, std::string>>{
                                 {1000, "Hal" + ns}, {1500, "lo"}, {2000, "Welt"}, {2000, br},
                                 {2500, "Zwei"}}));
    // Ending the assignment gives the indicator its own text back.
    click(window->TabSheet5->s5_abbrechen);
    // The indicator shows its own localized caption again.
    EXPECT_EQ(window->Panel2->s1_anzeigetext->text(), window->localizer().caption(1, QStringLiteral("s1_anzeigetext")));
}

TEST_F(RetimeTest, ATapBeforeTheRowBeforeIsRefusedAndWritesNothing) {
    auto window = timedWindow();
    // Characters 7 to 11 are «Welt»: the next syllable is «Zwei», which may not be tapped before
    // the line-break row at 2000.
    select(*window, 7, 11); // «Welt»: the taps go on with «Zwei», after the line break at 2000
    click(window->Panel2->s1_abspielen);
    run(*window, 1200);
    // A tap at 1200 lies before that row, so message {21, 1} is expected and no row changes.
    prompter.expect(MessageId{21, 1});
    tap(*window);
    prompter.verify();
    EXPECT_EQ(rows(*window).size(), 5u);
    EXPECT_EQ(rows(*window)[4], (std::pair<int, std::string>{2500, "Zwei"}));
    // The same syllable is still next.
    run(*window, 1000);
    tap(*window);
    // The same syllable stays next, and a tap at 2200 retimes it.
    EXPECT_EQ(rows(*window)[4], (std::pair<int, std::string>{2200, "Zwei"}));
}

TEST_F(RetimeTest, OnTheWordTableTheTapsStartAtTheCurrentRow) {
    auto window = timedWindow();
    ASSERT_TRUE(window->PageControl1->userSwitch(kWords));
    // On the word table the retiming starts at the current row; «Welt» tapped at 2100 moves by
    // +100, which carries «Zwei» from 2500 to 2600.
    ASSERT_TRUE(window->workspace().list().setCurrentPosition(2)); // «Welt»
    click(window->Panel2->s1_abspielen);
    run(*window, 2100);
    tap(*window);
    EXPECT_EQ(rows(*window), (std::vector<std::pair<int, std::string>>{
                                 {1000, "Hal" + ns}, {1500, "lo"}, {2100, "Welt"}, {2100, br},
                                 {2600, "Zwei"}}));
    run(*window, 300);
    tap(*window);
    EXPECT_EQ(rows(*window)[4], (std::pair<int, std::string>{2400, "Zwei"}));
    // Past the last row a tap appends as before: here the text has nothing left.
    run(*window, 300);
    tap(*window);
    // Every row is retimed and the text has no syllable left, so a further tap writes nothing.
    EXPECT_EQ(rows(*window).size(), 5u);
}

TEST_F(RetimeTest, ATapNearAMelodyNoteLandsOnItsTick) {
    auto window = tapWindow();
    ASSERT_TRUE(window->TabSheet5->s5_einrasten->isChecked());
    const song::Workspace& ws = window->workspace();
    // A note with no other note within 400 ms of it.
    const song::MelodyNoteList& notes = ws.melodyNotes();
    std::optional<std::int32_t> lone;
    // Starts at 1 and stops one short of the end so both neighbours exist; the note must lie past
    // 300 ms so the early tap falls after play starts.
    for (std::size_t i = 1; i + 1 < notes.size() && !lone; ++i) {
        const std::int32_t at = song::ticksToMs(ws.tempoList(), notes[i].tick);
        if (at - song::ticksToMs(ws.tempoList(), notes[i - 1].tick) >= 400 &&
            song::ticksToMs(ws.tempoList(), notes[i + 1].tick) - at >= 400 && at > 300)
            lone = notes[i].tick;
    }
    ASSERT_TRUE(lone.has_value());
    const std::int32_t noteMs = song::ticksToMs(ws.tempoList(), *lone);
    click(window->Panel2->s1_abspielen);
    run(*window, noteMs - 90);
    // With snapping on, a tap 90 ms before the note takes the note's tick and its time exactly.
    tap(*window); // 90 ms early: on the note
    run(*window, 90 + 250);
    tap(*window); // 250 ms late: where it was tapped
    const lyrics::AssignmentList& list = ws.list();
    ASSERT_EQ(list.rowCount(), 2);
    EXPECT_EQ(list.row(0).gesticks, *lone);
    EXPECT_EQ(list.row(0).zeit, noteMs);
    // A tap 250 ms after the note keeps the time at which it was tapped.
    EXPECT_EQ(list.row(1).zeit, noteMs + 250);
}

TEST_F(TapTest, WithoutAnAssignmentTextATapOnTheKaraokeTabMovesNoRow) {
    // Without an assignment text the song's own rows stay, and tab 4 is never shown.
    auto window = playWindow(); // the song's own rows; tab 4 never shown
    const std::vector<std::pair<int, std::string>> before = rows(*window);
    ASSERT_FALSE(before.empty());
    click(window->Panel2->s1_abspielen);
    run(*window, 800);
    tap(*window);
    window->playback().s1_stoppClick();
    // No retiming run was started, so the rows are unchanged.
    EXPECT_FALSE(window->playback().retimeRun().has_value());
    EXPECT_EQ(rows(*window), before);
}

// ---- controls that tell the truth after Play, Stop and Continue -------------------------

double luminance(const QColor& c) {
    // Turns an 8-bit channel into linear light by the sRGB curve.
    const auto channel = [](double v) {
        v /= 255.0;
        return v <= 0.03928 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4);
    };
    // Relative luminance, from 0 for black to 1 for white.
    return 0.2126 * channel(c.red()) + 0.7152 * channel(c.green()) + 0.0722 * channel(c.blue());
}

double contrast(const QColor& a, const QColor& b) {
    const double la = luminance(a), lb = luminance(b);
    // The contrast ratio runs from 1 (same colour) to 21: black on white gives (1 + 0.05) / (0 +
    // 0.05) = 21.
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

TEST_F(PlayTest, MultiselectCaptionAndHintFollowPlayAndContinue) {
    auto window = playWindow();
    WordTableTab& words = *window->TabSheet2;
    // Switches multiselect on before Play.
    words.s2_multiselect->click();
    ASSERT_TRUE(words.multiSelectOn());
    ASSERT_EQ(words.s2_multiselect->text(), window->texts.multiselectOffCaption);

    click(window->Panel2->s1_abspielen);
    // Play turns multiselect off, and the button then shows the caption and hint for switching it
    // on; Continue does the same.
    EXPECT_FALSE(words.multiSelectOn());
    EXPECT_EQ(words.s2_multiselect->text(), window->texts.multiselectOnCaption);
    EXPECT_EQ(words.s2_multiselect->toolTip(), window->texts.multiselectOnHint);
    run(*window, 30000);
    click(window->Panel2->s1_stopp);

    words.s2_multiselect->click();
    ASSERT_EQ(words.s2_multiselect->text(), window->texts.multiselectOffCaption);
    click(window->Panel2->s1_weiter);
    EXPECT_FALSE(words.multiSelectOn());
    EXPECT_EQ(words.s2_multiselect->text(), window->texts.multiselectOnCaption);
    EXPECT_EQ(words.s2_multiselect->toolTip(), window->texts.multiselectOnHint);
}

TEST_F(PlayTest, StaffPagingButtonsAfterStopFollowTheFirstEighth) {
    auto window = playWindow();
    // Page 4 is the staff page.
    ASSERT_TRUE(window->PageControl1->userSwitch(4));
    StaffTab& staff = *window->TabSheet6;
    // From the first page: back is off, forward on.
    click(window->Panel2->s1_abspielen);
    run(*window, 1500);
    click(window->Panel2->s1_stopp);
    // After 1.5 s of play the first eighth shown is 1, so the buttons that page back are off and
    // those that page forward are on.
    ASSERT_EQ(staff.s6_achtel1->text(), QStringLiteral("1"));
    for (QPushButton* back : {staff.s6_abAnfang, staff.s6_seiterueck, staff.s6_zeilerueck})
        EXPECT_FALSE(back->isEnabled()) << back->objectName().toStdString();
    for (QPushButton* forward : {staff.s6_zeilevor, staff.s6_seitevor, staff.s6_zumEnde})
        EXPECT_TRUE(forward->isEnabled()) << forward->objectName().toStdString();

    // Stopped on a later page: back is on.
    click(window->Panel2->s1_weiter);
    run(*window, 40000);
    click(window->Panel2->s1_stopp);
    // After 40 s more the first eighth shown is past 1, so paging back turns on.
    ASSERT_GT(staff.s6_achtel1->text().toInt(), 1);
    for (QPushButton* back : {staff.s6_abAnfang, staff.s6_seiterueck, staff.s6_zeilerueck})
        EXPECT_TRUE(back->isEnabled()) << back->objectName().toStdString();
}

TEST_F(PlayTest, AOneTrackFormatOneSongNameIsNeverEditableItIsNotWritten) {
    // The small song as format 1 with its one track: the name is not written.
    QByteArray bytes = bytesOf(QString::fromStdString(writeSmallSong("eins.mid")));
    ASSERT_GT(bytes.size(), 14);
    // A MIDI file starts with "MThd" and a four-byte length, then the format as a big-endian
    // 16-bit value in bytes 8 and 9; setting byte 9 to 1 makes it format 1. The size check keeps
    // the 14-byte header in range.
    bytes[9] = 1;
    const QString path = QDir(data()).filePath("format1.mid");
    QFile out(path);
    ASSERT_TRUE(out.open(QIODevice::WriteOnly));
    out.write(bytes);
    out.close();
    auto window = startedWindow();
    window->port().selectDevice(0);
    ASSERT_TRUE(window->port().open());
    window->openSongFile(path.toStdString());
    ASSERT_TRUE(window->songOpen());
    ASSERT_EQ(window->workspace().facts().format, 1);
    QLineEdit* name = window->Panel1->s1_spurname;
    // The name field counts as editable only when enabled and not read-only.
    EXPECT_FALSE(name->isEnabled() && !name->isReadOnly());
    click(window->Panel2->s1_abspielen);
    run(*window, 500);
    // The song may already have ended within the 500 ms, so Stop is clicked only if it still
    // plays.
    if (window->state().playing) click(window->Panel2->s1_stopp);
    EXPECT_FALSE(name->isEnabled() && !name->isReadOnly());

    // Format 0: editable after Stop as after opening.
    window->openSongFile(writeSmallSong("null.mid"));
    ASSERT_EQ(window->workspace().facts().format, 0);
    // A format 0 song's name is editable after opening and again after Stop.
    EXPECT_TRUE(name->isEnabled() && !name->isReadOnly());
    click(window->Panel2->s1_abspielen);
    run(*window, 500);
    if (window->state().playing) click(window->Panel2->s1_stopp);
    EXPECT_TRUE(name->isEnabled() && !name->isReadOnly());
}

TEST_F(TapTest, GridRowsStayReadableWhilePlaying) {
    auto window = tapWindow();
    window->Panel2->s1_abspielen->click();
    run(*window, 400);
    tap(*window);
    tap(*window);
    // Both grids, the word table's too, are locked and keep readable rows.
    for (QTableView* grid : {window->TabSheet5->s5_grid, window->TabSheet2->wwDBGrid2}) {
        SCOPED_TRACE(grid->objectName().toStdString());
        ASSERT_FALSE(grid->isEnabled());
        const QPalette palette = grid->palette();
        const QColor text = palette.color(QPalette::Disabled, QPalette::Text);
        EXPECT_GE(contrast(text, palette.color(QPalette::Disabled, QPalette::Base)), 4.5);
        EXPECT_GE(contrast(text, palette.color(QPalette::Disabled, QPalette::AlternateBase)), 4.5);
    }
}

TEST_F(FlowTest, TapIndicatorIsReadableInBothLooks) {
    const QString before = QApplication::style()->name();
    // Checked in both styles, in the active and the inactive colour group; the style in use before
    // is set back after the loop.
    for (const char* look : {"Fusion", "Windows"}) {
        SCOPED_TRACE(look);
        QApplication::setStyle(QString::fromLatin1(look));
        auto window = startedWindow();
        QLabel* indicator = window->Panel2->s1_anzeigetext;
        indicator->show();
        for (auto group : {QPalette::Active, QPalette::Inactive}) {
            const QPalette palette = indicator->palette();
            EXPECT_GE(contrast(palette.color(group, QPalette::WindowText), palette.color(group, QPalette::Window)), 4.5);
        }
    }
    QApplication::setStyle(before);
}

TEST_F(PlayTest, PlayWithoutAnOpenDeviceSaysHowToGetOne) {
    auto window = playWindow();
    // With the port closed, Play is refused with message {1, 181} and does not start.
    window->port().close();
    prompter.expect(MessageId{1, 181});
    window->Panel2->s1_abspielen->click();
    prompter.verify();
    EXPECT_FALSE(window->state().playing);
}

TEST_F(FlowTest, MelodyChannelAndEqualTimeReachTheWorkspaceAtOnce) {
    auto window = openedWindow();
    dialogs.melodyChannel = 2;
    // Each options dialog writes its choice to the workspace's settings as soon as it closes.
    window->Melodiekanal1Click();
    EXPECT_EQ(window->workspace().settings().melodie, 2);
    dialogs.equalTime = true;
    window->GleicheZeit1Click();
    EXPECT_TRUE(window->workspace().settings().gleich);
    dialogs.textChannel = 5;
    window->TextAusgabekanal1Click();
    EXPECT_EQ(window->workspace().settings().textspur, 5);
}

} // namespace
} // namespace versilla::app::testing
