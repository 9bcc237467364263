// Undo and redo of the edits of the assignment list from the "Bearbeiten" menu:
// each kind of step, what is no step, and what clears the history.
#include "FlowFixture.h"

#include "app/AssignmentTab.h"
#include "app/ListUndo.h"
#include "app/MainMenu.h"
#include "app/WordTableTab.h"
#include "app/WritingPanel.h"
#include "lyrics/EditHistory.h"

#include <QAction>
#include <QApplication>
#include <QPushButton>

#include <functional>

namespace versilla::app::testing {
namespace {

// Fixture with helpers that read the rows and the undo caption and that make one edit through the
// list's own edit and post cycle.
class ListUndoTest : public FlowTest {
protected:
    // Returns the rows by value, so a snapshot taken here keeps its state after later edits.
    static std::vector<lyrics::Row> rowsOf(TForm1& window) { return window.workspace().list().rows(); }
    // The undo item's caption ends with ": " and the name of the step it would undo.
    static QString undoText(TForm1& window) { return window.MainMenu1->Rueckgaengig1->text(); }
    // The ASSERTs leave only this helper; a failed one is recorded as a fatal failure for the
    // running test.
    static void editRow(TForm1& window, int pos, const std::string& text) {
        lyrics::AssignmentList& list = window.workspace().list();
        ASSERT_TRUE(list.setCurrentPosition(pos));
        ASSERT_TRUE(list.setText(text));
        // post must return no value for the edit to be accepted.
        ASSERT_FALSE(list.post().has_value());
    }
};

// Each case makes one kind of edit in a new window, then checks that it is one step which undo and
// redo walk in both directions, with the step's name at the end of both captions where a name is
// given.
TEST_F(ListUndoTest, EveryKindOfEditIsOneStepThatUndoAndRedoWalk) {
    struct Case {
        const char* what;
        std::function<void(testsupport::ScriptedPrompter&, FakeDialogs&, TForm1&)> edit;
        // An empty step means that case's caption text is not checked.
        QString step; ///< the end of the menu item's text
    };
    const std::vector<Case> cases = {
        {"a row edited in the grid",
         [](testsupport::ScriptedPrompter&, FakeDialogs&, TForm1& w) { editRow(w, 3, "anders"); },
         QStringLiteral("Zeile bearbeiten")},
        {"the word deleted",
         [](testsupport::ScriptedPrompter& prompter, FakeDialogs&, TForm1& w) {
             ASSERT_TRUE(w.workspace().list().setCurrentPosition(5));
             // Deleting a word asks for confirmation; Yes lets it go ahead.
             prompter.expect(MessageId{1, 26}, Answer::Yes);
             w.TabSheet2->s2_loeschen->click();
         },
         QStringLiteral("Wort löschen")},
        {"beat synchronisation",
         [](testsupport::ScriptedPrompter&, FakeDialogs& dialogs, TForm1& w) {
             // Preset for the fake quantisation dialog that beat synchronisation shows.
             dialogs.quantisation = 1;
             w.TabSheet5->s5_synchro->click();
         },
         QString()},
        {"the list emptied",
         [](testsupport::ScriptedPrompter& prompter, FakeDialogs&, TForm1& w) {
             prompter.expect(MessageId{1, 37}, Answer::Yes);
             w.TabSheet5->s5_loeschen->click();
         },
         QStringLiteral("Zuordnungsliste leeren")},
        {"search and replace",
         [](testsupport::ScriptedPrompter& prompter, FakeDialogs& dialogs, TForm1& w) {
             ASSERT_TRUE(w.workspace().list().setCurrentPosition(0));
             // A scripted press for the fake replace dialog, with message {23, 2} expected after
             // it.
             dialogs.replacePresses = {{"Xa", 2}};
             prompter.expect({23, 2});
             w.TabSheet2->s2_ersetzen->click();
         },
         QString()},
        {"back to the state last written",
         [](testsupport::ScriptedPrompter& prompter, FakeDialogs&, TForm1& w) {
             editRow(w, 0, "vorher");
             // Lets the edit be recorded as its own step before the window goes back to the
             // written state.
             QApplication::processEvents();
             // Going back asks message {1, 49} first; Yes lets it go ahead.
             prompter.expect(MessageId{1, 49}, Answer::Yes);
             w.Panel9->s1_rueckgaengig->click();
         },
         QStringLiteral("Zurück zum eingetragenen Stand")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A new window per case, so no case sees another's history.
        auto window = openedWindow();
        c.edit(prompter, dialogs, *window);
        prompter.verify();
        // Lets queued updates of the history and the menu run before they are read.
        QApplication::processEvents();
        const std::vector<lyrics::Row> after = rowsOf(*window);
        QAction* undo = window->MainMenu1->Rueckgaengig1;
        QAction* redo = window->MainMenu1->Wiederholen1;
        ASSERT_TRUE(undo->isEnabled());
        EXPECT_FALSE(redo->isEnabled());
        if (!c.step.isEmpty()) {
            EXPECT_TRUE(undoText(*window).endsWith(QStringLiteral(": ") + c.step))
                << undoText(*window).toStdString();
        }
        const std::vector<lyrics::Row> before = [&] {
            // What the list held before the step: undo, look, redo later.
            undo->trigger();
            return rowsOf(*window);
        }();
        // The step must really change the rows, or the undo and redo checks below would prove
        // nothing.
        EXPECT_FALSE(lyrics::sameRows(before, after));
        EXPECT_TRUE(redo->isEnabled());
        if (!c.step.isEmpty()) {
            EXPECT_TRUE(redo->text().endsWith(QStringLiteral(": ") + c.step));
        }
        redo->trigger();
        // Redo restores exactly the rows after the edit, and a second undo restores those before
        // it.
        EXPECT_TRUE(lyrics::sameRows(rowsOf(*window), after));
        undo->trigger();
        EXPECT_TRUE(lyrics::sameRows(rowsOf(*window), before));
        // After undo the rows still differ from what was last written, so the list stays marked as
        // changed.
        EXPECT_TRUE(window->listChanged());
    }
}

// Two edits give two steps, and each undo goes back one of them until the rows are those of the
// open song and undo turns off.
TEST_F(ListUndoTest, UndoGoesBackToTheRowsAsOpenedStepByStep) {
    auto window = openedWindow();
    const std::vector<lyrics::Row> opened = rowsOf(*window);
    editRow(*window, 0, "eins");
    QApplication::processEvents();
    const std::vector<lyrics::Row> one = rowsOf(*window);
    editRow(*window, 1, "zwei");
    QApplication::processEvents();
    EXPECT_EQ(window->listUndo().history().undoCount(), 2u);
    window->MainMenu1->Rueckgaengig1->trigger();
    EXPECT_TRUE(lyrics::sameRows(rowsOf(*window), one));
    window->MainMenu1->Rueckgaengig1->trigger();
    EXPECT_TRUE(lyrics::sameRows(rowsOf(*window), opened));
    EXPECT_FALSE(window->MainMenu1->Rueckgaengig1->isEnabled());
    // Ctrl+Z and Ctrl+Y are the menu items' keys, Ctrl+Shift+Z as well.
    EXPECT_EQ(window->MainMenu1->Rueckgaengig1->shortcut(), QKeySequence(Qt::CTRL | Qt::Key_Z));
    // Redo has several shortcuts, so the whole list is read rather than shortcut().
    const QList<QKeySequence> redoKeys = window->MainMenu1->Wiederholen1->shortcuts();
    EXPECT_TRUE(redoKeys.contains(QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Z)));
    EXPECT_TRUE(redoKeys.contains(QKeySequence(Qt::CTRL | Qt::Key_Y)));
}

// Writing with s1_eintragen adds no step and keeps the step before it, so undo still reaches the
// opened text; opening another song clears the history.
TEST_F(ListUndoTest, WritingIsNoStepAndKeepsTheHistoryOpeningASongClearsIt) {
    auto window = openedWindow();
    const std::vector<lyrics::Row> opened = rowsOf(*window);
    editRow(*window, 0, "Lei\xA4");
    QApplication::processEvents();
    window->Panel9->s1_eintragen->click();
    QApplication::processEvents();
    EXPECT_EQ(window->listUndo().history().undoCount(), 1u);
    EXPECT_TRUE(undoText(*window).endsWith(QStringLiteral(": Zeile bearbeiten")));
    window->MainMenu1->Rueckgaengig1->trigger();
    EXPECT_EQ(rowsOf(*window).front().text, opened.front().text);

    // Another song: nothing to undo.
    editRow(*window, 0, "neu");
    QApplication::processEvents();
    // The unwritten edit makes the open ask message {1, 17} first; Yes lets the open go ahead.
    prompter.expect(MessageId{1, 17}, Answer::Yes);
    files.openPath = corpusSong();
    window->s1_oeffnenClick();
    QApplication::processEvents();
    EXPECT_FALSE(window->MainMenu1->Rueckgaengig1->isEnabled());
    EXPECT_FALSE(window->MainMenu1->Wiederholen1->isEnabled());
    EXPECT_EQ(window->listUndo().history().undoCount(), 0u);
}

// Undo steps hold times computed for one tempo, so a tempo change must drop the whole history.
TEST_F(ListUndoTest, ATempoChangeForgetsTheStepsTimedForTheOldTempo) {
    auto window = openedWindow();
    editRow(*window, 0, "Lei\xA4");
    QApplication::processEvents();
    ASSERT_EQ(window->listUndo().history().undoCount(), 1u);
    const std::int32_t before = rowsOf(*window).back().zeit;

    // Doubling the shown tempo gives a value that differs from the current one, so the change
    // really happens.
    dialogs.tempo = window->workspace().facts().shownBpm * 2;
    window->s1_tempoauswahlClick();
    prompter.verify();
    QApplication::processEvents();
    ASSERT_EQ(window->workspace().facts().shownBpm, *dialogs.tempo);
    // The rows' times are recomputed for the new tempo, which is what makes the old steps
    // unusable.
    ASSERT_NE(rowsOf(*window).back().zeit, before); // the rows follow the new tempo
    EXPECT_EQ(window->listUndo().history().undoCount(), 0u);
    EXPECT_FALSE(window->MainMenu1->Rueckgaengig1->isEnabled());
    EXPECT_FALSE(window->MainMenu1->Wiederholen1->isEnabled());
}

} // namespace
} // namespace versilla::app::testing
