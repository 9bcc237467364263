// Tab 5 with real mouse events: the page it shows, dragging, double click, the
// word dialog through the dialog seam, new syllables, paging, octave, cursor.
#include "SongBuilder.h"
#include "TextFixture.h"

#include "app/ListUndo.h"
#include "app/MainMenu.h"
#include "app/PageControl.h"
#include "app/PlayerPanel.h"
#include "app/StaffTab.h"
#include "app/WritingPanel.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPushButton>
#include <QTest>
#include <QTimer>

namespace versilla::app::testing {
namespace {

using workflowtest::Track;

// kNoSpace is the single byte A4 that the list rows keep after «Hal» and «lo». The labels of the
// first test show the same sign through its UTF-8 form C2 A4.
const std::string kNoSpace = "\xA4";

class StaffTabTest : public TextTest {
protected:
    // The song has 480 ticks per quarter and a tempo of 500000 µs per quarter, so a tick lasts
    // 500/480 ms. Tick 960 is 1000 ms, and tick 1440 is 1500 ms. The melody sings three syllables
    // at ticks 480, 960 and 1440 on notes 61, 72 and 64. userSwitch(4) then opens tab index 4, tab
    // 5.
    void SetUp() override {
        TextTest::SetUp();
        // If the base setup failed fatally, there is no usable window to open the song in.
        if (HasFatalFailure()) return;
        // 480 ticks per quarter (240 per eighth); the song ends inside eighth 40.
        Track conductor;
        conductor.tempo(0, 500000).end(9500);
        Track melody;
        melody.lyric(480, "Hal").noteOn(480, 1, 61).lyric(960, "lo").noteOn(960, 1, 72);
        melody.lyric(1440, "Welt ").noteOn(1440, 1, 64).noteOff(2000, 1, 61).end(9500);
        openSong(workflowtest::songBytes(1, 480, {conductor, melody}));
        userSwitch(4);
        ASSERT_EQ(window->PageControl1->currentIndex(), 4);
    }
    StaffTab& staffTab() { return *window->TabSheet6; }
    QLabel* lyric(int slot) { return staffTab().lyricLabel(slot); }
    /// A mouse event as the window system delivers it.
    static void send(QWidget* w, QEvent::Type type, QPoint at, Qt::MouseButton button, Qt::MouseButtons buttons) {
        QMouseEvent event(type, QPointF(at), w->mapToGlobal(QPointF(at)), button, buttons, Qt::NoModifier);
        QApplication::sendEvent(w, &event);
    }
    /// Drags `label` by (dx, dy) with the left button.
    static void drag(QLabel* label, int dx, int dy) {
        // (3,3) lies inside the label. The release reuses it because the label has already moved
        // under the pointer.
        const QPoint press(3, 3);
        QTest::mousePress(label, Qt::LeftButton, Qt::NoModifier, press);
        send(label, QEvent::MouseMove, press + QPoint(dx, dy), Qt::NoButton, Qt::LeftButton);
        // The label has moved: the pointer is back where it was pressed, relative to it.
        QTest::mouseRelease(label, Qt::LeftButton, Qt::NoModifier, press);
    }
};

// The first page starts at eighth 1, and the second system starts at eighth 17. A syllable's x is
// 60 plus 40 px per eighth. Tick 480 is 2 eighths in, so x = 60 + 80 = 140, and 960 and 1440 give
// 220 and 300. The highest note, 72, sits highest at y 54. Only note 61 shows a sharp, 9 px left
// of its note. In theme mode the notes sit 3 px further left.
TEST_F(StaffTabTest, EnteringTheTabShowsTheNotesWithTheirSyllables) {
    EXPECT_EQ(staffTab().s6_achtel1->text(), QStringLiteral("1"));
    EXPECT_EQ(staffTab().s6_achtel2->text(), QStringLiteral("17"));
    const int noteShift = window->state().themeMode ? 3 : 0;
    struct Expected {
        QString text;
        QPoint at;
    };
    // «Hal» and «lo» keep their trailing sign. The trailing space of «Welt » is lost to trimmed().
    const std::vector<Expected> lyrics = {{QString::fromUtf8("Hal\xC2\xA4"), {140, 120}},
                                          {QString::fromUtf8("lo\xC2\xA4"), {220, 120}},
                                          {QStringLiteral("Welt"), {300, 120}}};
    for (std::size_t i = 0; i < lyrics.size(); ++i) {
        QLabel* label = lyric(static_cast<int>(i) + 1);
        EXPECT_TRUE(label->isVisibleTo(&staffTab()));
        EXPECT_EQ(label->text().trimmed(), lyrics[i].text);
        EXPECT_EQ(label->pos(), lyrics[i].at);
    }
    EXPECT_FALSE(lyric(4)->isVisibleTo(&staffTab()));
    EXPECT_EQ(staffTab().noteShape(1)->pos(), QPoint(140 - noteShift, 82));
    EXPECT_EQ(staffTab().noteShape(2)->pos(), QPoint(220 - noteShift, 54));
    EXPECT_EQ(staffTab().noteShape(3)->pos(), QPoint(300 - noteShift, 74));
    EXPECT_EQ(staffTab().sharpLabel(1)->pos(), QPoint(131 - noteShift, 79));
    EXPECT_FALSE(staffTab().sharpLabel(2)->isVisibleTo(&staffTab()));
    EXPECT_FALSE(staffTab().s6_abAnfang->isEnabled());
    EXPECT_TRUE(staffTab().s6_seitevor->isEnabled());
}

// Removing row 2 and switching away and back rebuilds the staff from the list. Two rows remain, so
// label 3 is hidden.
TEST_F(StaffTabTest, ASyllableGoneFromTheListIsGoneFromTheStaff) {
    ASSERT_TRUE(ws().list().removeAt(2));
    userSwitch(1);
    userSwitch(4);
    EXPECT_EQ(ws().rowSnapshot().size(), 2u);
    EXPECT_TRUE(lyric(2)->isVisibleTo(&staffTab()));
    EXPECT_FALSE(lyric(3)->isVisibleTo(&staffTab()));
}

// 40 px right is one eighth, 240 ticks: 960 becomes 1200, which is 1200 × 500 / 480 = 1250 ms. The
// label moves to x 260. The enabled s1_eintragen shows a pending change.
TEST_F(StaffTabTest, DraggingASyllableOneEighthRightMakesItOneEighthLater) {
    drag(lyric(2), 40, 0);
    EXPECT_EQ(ws().list().row(1).gesticks, 1200);
    EXPECT_EQ(ws().list().row(1).zeit, 1250);
    EXPECT_EQ(lyric(2)->pos(), QPoint(260, 120));
    EXPECT_TRUE(window->Panel9->s1_eintragen->isEnabled());

    // Down one system: 16 eighths later.
    drag(lyric(1), 0, 150);
    EXPECT_EQ(ws().list().row(2).text, "Hal" + kNoSpace); // now after «lo» and «Welt»
    // 4320 places «Hal» after «lo» at 1200 and «Welt» at 1440, so it moves to row index 2. Its
    // label ends at y 280, the second system's lyric line, although the drag was 150 px.
    EXPECT_EQ(ws().list().row(2).gesticks, 480 + 16 * 240);
    EXPECT_EQ(lyric(3)->pos(), QPoint(140, 280));
}

// Three drags must change nothing: one of zero length, one ending at x 50, and one 149 px down,
// one short of the 150 that moved a system above. s1_eintragen stays disabled.
TEST_F(StaffTabTest, AClickOrAMoveOffTheStaffChangesNothing) {
    const auto before = ws().list().rows();
    drag(lyric(1), 0, 0);
    drag(lyric(1), -90, 0); // left of x = 60
    drag(lyric(1), 0, 149);
    const auto after = ws().list().rows();
    ASSERT_EQ(after.size(), before.size());
    for (std::size_t i = 0; i < after.size(); ++i) EXPECT_EQ(after[i].gesticks, before[i].gesticks);
    EXPECT_FALSE(window->Panel9->s1_eintragen->isEnabled());
}

// A double-click on «lo» takes its tick 960, that is 1000 ms, as the start time and shows it as
// 0:00:01.000. While playing, a double-click, a drag and a right click on «Welt» leave the start
// time, the tick and the word dialog untouched.
TEST_F(StaffTabTest, DoubleClickTakesTheTimeAsStartTimeButNotWhilePlaying) {
    QTest::mouseDClick(lyric(2), Qt::LeftButton, Qt::NoModifier, QPoint(3, 3));
    EXPECT_EQ(ws().startTimeMs(), 1000);
    EXPECT_EQ(window->Panel2->s1_startzeit->text(), QStringLiteral("0:00:01.000"));

    window->state().playing = true;
    QTest::mouseDClick(lyric(3), Qt::LeftButton, Qt::NoModifier, QPoint(3, 3));
    drag(lyric(3), 40, 0);
    QTest::mouseClick(lyric(3), Qt::RightButton, Qt::NoModifier, QPoint(3, 3));
    EXPECT_EQ(ws().startTimeMs(), 1000);
    EXPECT_EQ(ws().list().row(2).gesticks, 1440);
    EXPECT_TRUE(dialogs.wordCalls.empty());
    window->state().playing = false;
}

// The dialog is opened in Edit mode with the current word and count. Its answer replaces the row's
// text and mehrfach, and the label turns red.
TEST_F(StaffTabTest, RightClickEditsTheSyllableThroughTheWordDialog) {
    dialogs.word = staff::WordEntry{"la", false, 2};
    QTest::mouseClick(lyric(2), Qt::RightButton, Qt::NoModifier, QPoint(3, 3));
    ASSERT_EQ(dialogs.wordCalls.size(), 1u);
    EXPECT_EQ(dialogs.wordCalls[0].first, staff::WordMode::Edit);
    EXPECT_EQ(dialogs.wordCalls[0].second.word, "lo" + kNoSpace);
    EXPECT_EQ(dialogs.wordCalls[0].second.mehrfach, 1);
    EXPECT_EQ(ws().list().row(1).text, "la");
    EXPECT_EQ(ws().list().row(1).mehrfach, 2);
    EXPECT_EQ(lyric(2)->text(), QStringLiteral("la"));
    EXPECT_EQ(lyric(2)->palette().color(QPalette::Window), QColor(255, 0, 0));

    // Cancelled: nothing changes.
    dialogs.word.reset();
    QTest::mouseClick(lyric(1), Qt::RightButton, Qt::NoModifier, QPoint(3, 3));
    EXPECT_EQ(ws().list().row(0).text, "Hal" + kNoSpace);
}

// A right click at x 320 in the lyric band opens the dialog in New mode with an empty word. The
// click is 260 px past x 60, at 6 ticks per px, so the new syllable gets tick 1560 and comes after
// «Welt» as row 3.
TEST_F(StaffTabTest, RightClickAboveARulerAddsASyllableUnlessPastTheEnd) {
    dialogs.word = staff::WordEntry{"neu", false, 1};
    QTest::mouseClick(staffTab().s6_panel, Qt::RightButton, Qt::NoModifier, QPoint(320, 125));
    ASSERT_EQ(dialogs.wordCalls.size(), 1u);
    EXPECT_EQ(dialogs.wordCalls[0].first, staff::WordMode::New);
    EXPECT_EQ(dialogs.wordCalls[0].second.word, "");
    ASSERT_EQ(ws().list().rowCount(), 4);
    EXPECT_EQ(ws().list().row(3).text, "neu");
    EXPECT_EQ(ws().list().row(3).gesticks, 260 * 6);
    EXPECT_EQ(lyric(4)->text(), QStringLiteral("neu"));

    // Off the band: nothing.
    QTest::mouseClick(staffTab().s6_panel, Qt::RightButton, Qt::NoModifier, QPoint(320, 200));
    EXPECT_EQ(dialogs.wordCalls.size(), 1u);

    // The last page: its second system ends after the song.
    QTest::mouseClick(staffTab().s6_zumEnde, Qt::LeftButton);
    EXPECT_EQ(staffTab().s6_achtel1->text(), QStringLiteral("9"));
    prompter.expect(MessageId{1, 82});
    QTest::mouseClick(staffTab().s6_panel, Qt::RightButton, Qt::NoModifier, QPoint(698, 280));
    EXPECT_EQ(dialogs.wordCalls.size(), 1u);
    EXPECT_EQ(ws().list().rowCount(), 4);
}

// Pressing forward starts Timer1 at 500 ms, and releasing stops it. The single step still moves
// the page. The page stops at first eighth 9, the last start that still shows eighth 40. Forward
// is then disabled and back enabled.
TEST_F(StaffTabTest, PagingButtonsStepOnceOnAShortPressAndRepeatFromATimer) {
    QPushButton* forward = staffTab().s6_seitevor;
    QTest::mousePress(forward, Qt::LeftButton);
    EXPECT_TRUE(staffTab().Timer1->isActive());
    EXPECT_EQ(staffTab().Timer1->interval(), 500);
    QTest::mouseRelease(forward, Qt::LeftButton);
    EXPECT_FALSE(staffTab().Timer1->isActive());
    EXPECT_EQ(staffTab().s6_achtel1->text(), QStringLiteral("9")); // 33 is past the last first eighth
    EXPECT_FALSE(forward->isEnabled());
    EXPECT_TRUE(staffTab().s6_zeilerueck->isEnabled());
    // The syllables of the first page are gone from this one.
    EXPECT_FALSE(lyric(1)->isVisibleTo(&staffTab()));

    // Back to the start, the first page's syllables show again.
    QTest::mouseClick(staffTab().s6_abAnfang, Qt::LeftButton);
    EXPECT_EQ(staffTab().s6_achtel1->text(), QStringLiteral("1"));
    EXPECT_TRUE(lyric(1)->isVisibleTo(&staffTab()));
}

// Index 0 raises the melody an octave, so note 61 becomes 73 and its shape moves 28 px up. Index 2
// lowers it to 49. Index 1 restores both the note and the position.
TEST_F(StaffTabTest, OctaveChoiceMovesTheNotes) {
    const QPoint before = staffTab().noteShape(1)->pos();
    staffTab().s6_oktave->setCurrentIndex(0); // "+1"
    EXPECT_EQ(ws().melodyNotes()[0].note, 73);
    EXPECT_EQ(staffTab().noteShape(1)->pos(), before - QPoint(0, 28));
    staffTab().s6_oktave->setCurrentIndex(2); // "-1"
    EXPECT_EQ(ws().melodyNotes()[0].note, 49);
    staffTab().s6_oktave->setCurrentIndex(1);
    EXPECT_EQ(ws().melodyNotes()[0].note, 61);
    EXPECT_EQ(staffTab().noteShape(1)->pos(), before);
}

// Tick 16 × 240 + 120 is half an eighth into the second system, so the cursor sits at x 60 + 120/6
// = 80. Tick 7920 begins eighth 33, so the cursor moves to page 2 and its first system at x 100.
TEST_F(StaffTabTest, PlayCursorFollowsTheSongPageByPage) {
    window->state().playing = true;
    staffTab().playbackStarting(0);
    staffTab().s6_taktzeiger->show();
    staffTab().playCursorUpdate(16 * 240 + 120);
    EXPECT_EQ(staffTab().s6_taktzeiger->pos(), QPoint(80, 167));
    EXPECT_TRUE(window->Panel2->s1_stopp->isEnabled());
    staffTab().playCursorUpdate(32 * 240 + 240);
    EXPECT_EQ(staffTab().view().cursorPage, 2);
    EXPECT_EQ(staffTab().s6_achtel1->text(), QStringLiteral("33"));
    EXPECT_EQ(staffTab().s6_taktzeiger->pos(), QPoint(100, 7));
    window->state().playing = false;
}

// The edit sets the flag and a mehrfach of 2 on «Hal¤», which turns its label dark red.
TEST_F(StaffTabTest, ReassignmentLaysTheEditedSyllablesOntoTheNotes) {
    // «Hal¤» becomes the first sung word over two notes.
    dialogs.word = staff::WordEntry{"Hal" + kNoSpace, true, 2};
    QTest::mouseClick(lyric(1), Qt::RightButton, Qt::NoModifier, QPoint(3, 3));
    EXPECT_EQ(lyric(1)->palette().color(QPalette::Window), QColor(128, 0, 0));
    // Reassignment reports 1/86. «Hal¤» covers the notes at 480 and 960, so «lo¤» moves to the
    // note at 1440, shown at x 300.
    prompter.expect(MessageId{1, 86});
    QTest::mouseClick(staffTab().s6_auto, Qt::LeftButton);
    ASSERT_EQ(ws().list().rowCount(), 2); // «Welt» got no note
    EXPECT_EQ(ws().list().row(0).gesticks, 480);
    EXPECT_EQ(ws().list().row(1).text, "lo" + kNoSpace);
    EXPECT_EQ(ws().list().row(1).gesticks, 1440);
    EXPECT_EQ(lyric(2)->pos(), QPoint(300, 120));
    EXPECT_FALSE(lyric(3)->isVisibleTo(&staffTab()));
}

// Dragging «lo» (tick 960) 70 pixels right drops it at tick 1380, 62 ms before
// the note at tick 1440 (1500 ms): inside the default tolerance of 120 ms.
class StaffSnapTest : public StaffTabTest {
protected:
    /// Presses, moves by `dx` and, with `release`, lets go, all with `modifiers`.
    void dragWith(QLabel* label, int dx, Qt::KeyboardModifiers modifiers, bool release = true) {
        // Without a release the drag stays open, so the test can check the highlight mid-drag.
        const QPoint press(3, 3);
        QTest::mousePress(label, Qt::LeftButton, modifiers, press);
        QMouseEvent move(QEvent::MouseMove, QPointF(press + QPoint(dx, 0)),
                         label->mapToGlobal(QPointF(press + QPoint(dx, 0))), Qt::NoButton, Qt::LeftButton, modifiers);
        QApplication::sendEvent(label, &move);
        if (release) QTest::mouseRelease(label, Qt::LeftButton, modifiers, press);
    }
    /// The note slot showing the note at `tick` on this page.
    int noteSlotAt(int tick) {
        // Each layout note slot points at an index in melodyNotes. The slot whose note has the
        // given tick is returned, and 0 when none matches.
        for (const staff::ShapeSlot& shape : staffTab().layout().notes)
            if (ws().melodyNotes()[static_cast<std::size_t>(shape.note)].tick == tick) return shape.slot;
        return 0;
    }
};

// Snapping is on by default. 70 px is 420 ticks, so the drop point is 1380, and the note at 1440
// is marked while dragging. The release clears the mark and places the row on 1440, which is 1500
// ms.
TEST_F(StaffSnapTest, ADraggedSyllableLandsOnTheNoteItIsNear) {
    ASSERT_TRUE(window->TabSheet6->s6_einrasten->isChecked());
    dragWith(lyric(2), 70, Qt::NoModifier, false);
    // While dragging, the note it will land on is marked.
    ASSERT_NE(noteSlotAt(1440), 0);
    EXPECT_EQ(staffTab().highlightedNote(), noteSlotAt(1440));
    QTest::mouseRelease(lyric(2), Qt::LeftButton, Qt::NoModifier, QPoint(3, 3));
    EXPECT_EQ(staffTab().highlightedNote(), 0);
    EXPECT_EQ(ws().list().row(1).gesticks, 1440);
    EXPECT_EQ(ws().list().row(1).zeit, 1500);
}

TEST_F(StaffSnapTest, ShiftOrTheClearedBoxLeaveTheSyllableWhereItWasDropped) {
    // With Shift nothing is marked, and the row stays at 1380.
    dragWith(lyric(2), 70, Qt::ShiftModifier, false);
    EXPECT_EQ(staffTab().highlightedNote(), 0);
    QTest::mouseRelease(lyric(2), Qt::LeftButton, Qt::ShiftModifier, QPoint(3, 3));
    EXPECT_EQ(ws().list().row(1).gesticks, 1380);

    // The box of tab 4 and the one of tab 5 are one setting, kept in the settings.
    window->TabSheet6->s6_einrasten->setChecked(false);
    EXPECT_FALSE(window->TabSheet5->s5_einrasten->isChecked());
    EXPECT_FALSE(window->settings().boolean("EINRASTEN"));
    dragWith(lyric(1), 70, Qt::NoModifier);  // «Hal» 480 → 900: 60 ms before the note at 960
    // With snapping off the row stays at its drop point, 480 + 420.
    EXPECT_EQ(ws().list().row(0).gesticks, 900);
}

TEST_F(StaffSnapTest, ANewSyllableNearANoteIsPlacedOnIt) {
    dialogs.word = staff::WordEntry{"neu", false, 1};
    // x = 380: tick 1920 (2000 ms), 500 ms from any note.
    QTest::mouseClick(staffTab().s6_panel, Qt::RightButton, Qt::NoModifier, QPoint(380, 125));
    // x = 60 + 225: tick 1350, 94 ms before the note at 1440.
    QTest::mouseClick(staffTab().s6_panel, Qt::RightButton, Qt::NoModifier, QPoint(285, 125));
    // With Shift: where it was placed.
    QTest::mouseClick(staffTab().s6_panel, Qt::RightButton, Qt::ShiftModifier, QPoint(290, 125));
    // The "neu" rows are collected in list order. The clicks came at 1920, 1440 and 1380, yet the
    // rows come back sorted by tick.
    std::vector<std::int32_t> ticks;
    for (const lyrics::Row& row : ws().list().rows())
        if (row.text == "neu") ticks.push_back(row.gesticks);
    EXPECT_EQ(ticks, (std::vector<std::int32_t>{1380, 1440, 1920}));
}

TEST_F(StaffSnapTest, ALineBreakStandsRightAfterItsSyllable) {
    // bulkUpdate is held around appendRow. An empty optional from appendRow means the row was
    // added.
    ws().list().marks().bulkUpdate = true;
    lyrics::Row br;
    br.text = "\xB6";
    br.gesticks = 1440;
    br.zeit = 1500;
    br.mehrfach = 1;
    ASSERT_FALSE(ws().list().appendRow(br).has_value());
    ws().list().marks().bulkUpdate = false;
    // The staff is rebuilt from a fresh snapshot so the new row gets a label.
    staffTab().takeSnapshot();
    staffTab().draw(staff::kRedraw);
    QLabel* welt = lyric(3);
    QLabel* mark = lyric(4);
    ASSERT_TRUE(mark->isVisibleTo(&staffTab()));
    EXPECT_EQ(mark->text(), QString(QChar(0xB6)));
    // The break mark shares «Welt»'s tick and is drawn right after it on the same line.
    EXPECT_EQ(mark->pos(), QPoint(welt->x() + welt->width(), welt->y()));
    // Its row is still the one a drag or a right click reaches.
    EXPECT_EQ(staffTab().layout().lyrics[3].left, welt->x());
}

// Dragging «lo» snaps it to 1440. The Edit menu then offers one undo step named ": Silbe
// verschieben".
TEST_F(StaffSnapTest, ADragIsUndoneAndRedoneFromTheEditMenu) {
    const auto before = ws().list().rows();
    dragWith(lyric(2), 70, Qt::NoModifier);
    QApplication::processEvents();
    const auto after = ws().list().rows();
    ASSERT_EQ(after[1].gesticks, 1440);
    QAction* undo = window->MainMenu1->Rueckgaengig1;
    ASSERT_TRUE(undo->isEnabled());
    EXPECT_TRUE(undo->text().endsWith(QStringLiteral(": Silbe verschieben"))) << undo->text().toStdString();
    undo->trigger();
    // Undo restores the rows and redraws the staff at once: the label returns to x 220, and undo
    // is disabled.
    EXPECT_TRUE(lyrics::sameRows(ws().list().rows(), before));
    // The staff shows it at once.
    EXPECT_EQ(lyric(2)->pos(), QPoint(220, 120));
    EXPECT_FALSE(undo->isEnabled());
    // Redo brings back the dragged rows. The label moves to 60 + 1440 × 40 / 240 = 300.
    window->MainMenu1->Wiederholen1->trigger();
    EXPECT_TRUE(lyrics::sameRows(ws().list().rows(), after));
    EXPECT_EQ(lyric(2)->x(), 60 + 1440 * 40 / 240);
}

} // namespace
} // namespace versilla::app::testing
