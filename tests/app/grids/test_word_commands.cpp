/*
 * Checks the command buttons, keys and dialogs of WordTableTab against the grid fixture's list.
 * The WordCommandsTab fixture makes the tab the current second page of a shown, active QTabWidget,
 * binds it to the list and prompter, gives the multiselect button short captions, and fills five
 * rows. Each test clicks buttons or sends keys, then checks the row texts and times, the marked
 * rows and the prompts asked. The last two tests drive the replace dialog TForm23 through a
 * callback into lyrics::replaceText, and the grid choice dialog TForm18 on its own.
 */
#include "GridFixture.h"

#include "app/AssignmentModel.h"
#include "app/WordTableTab.h"
#include "app/controls/TNumEditVelk.h"
#include "app/dialogs/TForm18.h"
#include "app/dialogs/TForm23.h"
#include "lyrics/SearchReplace.h"

#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalSpy>
#include <QTabWidget>
#include <QTableView>
#include <QTest>
#include <QTimer>

#include <memory>

namespace versilla::app::testing {
namespace {

// NS and LB are one-byte texts used in expected row texts and appended prompt texts.
const std::string NS(1, '\xA4');
const std::string LB(1, '\xB6');

/// Tab 2 in a page control, shown and active, bound to the fixture's list.
class WordCommandsTab : public GridTest {
protected:
    void SetUp() override {
        GridTest::SetUp();
        pages = std::make_unique<QTabWidget>();
        // A blank first page puts the word table on page 2, which is then made current.
        pages->addTab(new QWidget, QStringLiteral("1"));
        tab = new WordTableTab(nullptr);
        pages->addTab(tab, QStringLiteral("2"));
        pages->setCurrentWidget(tab);
        tab->bind(list, prompter);
        tab->setMultiSelectTexts(QStringLiteral("on!"), QStringLiteral("switch on"), QStringLiteral("off!"),
                                 QStringLiteral("switch off"));
        pages->resize(780, 420);
        pages->show();
        pages->activateWindow();
        // The window must be active before mouse clicks and keys are sent to it.
        ASSERT_TRUE(QTest::qWaitForWindowActive(pages.get()));
        // Sorted by time, the rows are vor, Herz, Schmerz, LB and nach at indexes 0 to 4.
        fill({{1000, "vor"}, {10000, "Herz"}, {10500, "Schmerz"}, {12000, LB}, {30000, "nach"}});
    }
    void TearDown() override {
        // addTab reparents the tab to the page control, so resetting pages deletes the tab before
        // the base fixture tears down the list.
        pages.reset();
        GridTest::TearDown();
    }

    /// Marks the rows at `rows` with Ctrl-clicks on the grid.
    void markByClicks(const std::vector<int>& rows) {
        QTableView* grid = tab->wwDBGrid2;
        for (int row : rows) {
            const QRect cell = grid->visualRect(grid->model()->index(row, 1));
            // Each click hits the centre of column 1 of the row; the Ctrl modifier adds the row to
            // the marks.
            QTest::mouseClick(grid->viewport(), Qt::LeftButton, Qt::ControlModifier, cell.center());
        }
        QApplication::processEvents();
    }
    std::vector<std::string> markedTexts() const {
        std::vector<std::string> out;
        for (int row : tab->gridBinding->markedRows()) out.push_back(list.row(row).text);
        return out;
    }
    // Valid only after at least one prompt has been asked.
    const Prompt& lastPrompt() const { return prompter.asked.back(); }

    std::unique_ptr<QTabWidget> pages;
    WordTableTab* tab = nullptr;
};

TEST_F(WordCommandsTab, MultiselectButtonSwitchesCaptionHintAndMarking) {
    EXPECT_EQ(tab->s2_multiselect->text(), "on!");
    EXPECT_EQ(tab->s2_multiselect->toolTip(), "switch on");
    tab->s2_multiselect->click();
    EXPECT_TRUE(tab->multiSelectOn());
    EXPECT_EQ(tab->s2_multiselect->text(), "off!");
    EXPECT_EQ(tab->s2_multiselect->toolTip(), "switch off");
    markByClicks({1, 2});
    EXPECT_EQ(markedTexts(), (std::vector<std::string>{"Herz", "Schmerz"}));
    tab->s2_multiselect->click();
    EXPECT_FALSE(tab->multiSelectOn());
    EXPECT_EQ(tab->s2_multiselect->text(), "on!");
    EXPECT_TRUE(tab->gridBinding->markedRows().empty());
}

TEST_F(WordCommandsTab, DeleteButtonAndDelKeyAsk) {
    tab->switchMultiSelect(true);
    prompter.expect({1, 24});
    tab->s2_loeschen->click();
    tab->switchMultiSelect(false);

    ASSERT_TRUE(list.setCurrentPosition(1));
    tab->wwDBGrid2->setFocus(Qt::OtherFocusReason);
    QApplication::processEvents();
    // The Del key on row 1 asks 1/26. No keeps all five rows; Yes deletes "Herz" and sets
    // listChanged.
    prompter.expect({1, 26}, Answer::No);
    QTest::keyClick(tab->wwDBGrid2, Qt::Key_Delete);
    EXPECT_EQ(list.rowCount(), 5);
    prompter.expect({1, 26}, Answer::Yes);
    QTest::keyClick(tab->wwDBGrid2, Qt::Key_Delete);
    EXPECT_EQ(texts(), (std::vector<std::string>{"vor", "Schmerz", LB, "nach"}));
    EXPECT_TRUE(list.marks().listChanged);
}

TEST_F(WordCommandsTab, CopyKeepsTheMarksAndGoesToTheFirstMarkedRow) {
    tab->s2_multiselect->click();
    markByClicks({1, 2, 3});
    // The marked block is copied so that its first row lands at the target time and the spacing is
    // kept: 10000, 10500, 12000 become 40000, 40500, 42000.
    tab->s2_zielzeit->setText(QStringLiteral("40000"));
    tab->s2_kopieren->click();
    EXPECT_EQ(texts(), (std::vector<std::string>{"vor", "Herz", "Schmerz", LB, "nach", "Herz", "Schmerz", LB}));
    EXPECT_EQ(list.row(5).zeit, 40000);
    EXPECT_EQ(list.row(7).zeit, 42000);
    EXPECT_EQ(tab->gridBinding->markedRows(), (std::vector<int>{1, 2, 3}));
    // The cursor goes to the first marked row, and no question is asked.
    EXPECT_EQ(list.currentPosition(), 1);
    EXPECT_TRUE(prompter.asked.empty());
}

TEST_F(WordCommandsTab, RefusedRangeCommandsShowTheirBoxAndChangeNothing) {
    prompter.expect({1, 40});
    tab->s2_kopieren->click(); // nothing marked
    tab->s2_multiselect->click();
    markByClicks({1, 2, 3});
    prompter.expect({1, 63});
    // An empty shift field counts as 0 ms, is refused with 1/63, and puts the focus on that field.
    tab->s2_verschieben->click(); // shift field empty: 0 ms
    EXPECT_EQ(QApplication::focusWidget(), tab->s2_schiebenzeit);

    // The last row would land exactly at the song length (60 s).
    tab->s2_schiebenzeit->setText(QStringLiteral("48000"));
    prompter.expect({1, 47});
    tab->s2_verschieben->click();
    EXPECT_EQ(lastPrompt().icon, PromptIcon::Error);
    EXPECT_EQ(list.row(1).zeit, 10000);
    EXPECT_EQ(list.row(2).zeit, 10500);
    EXPECT_EQ(list.row(3).zeit, 12000);

    // A negative shift moves each marked row back: 10000 to 9750, 12000 to 11750; the marks are
    // kept.
    tab->s2_schiebenzeit->setText(QStringLiteral("-250"));
    tab->s2_verschieben->click();
    EXPECT_EQ(list.row(1).zeit, 9750);
    EXPECT_EQ(list.row(3).zeit, 11750);
    EXPECT_EQ(markedTexts(), (std::vector<std::string>{"Herz", "Schmerz", LB}));
}

TEST_F(WordCommandsTab, RangeDeleteSwitchesMultiselectOff) {
    tab->s2_multiselect->click();
    markByClicks({1, 3});
    // The range delete asks 1/69; Yes removes rows 1 and 3 and switches multiselect off.
    prompter.expect({1, 69}, Answer::Yes);
    tab->s2_blockloeschen->click();
    EXPECT_EQ(texts(), (std::vector<std::string>{"vor", "Schmerz", "nach"}));
    EXPECT_FALSE(tab->multiSelectOn());
    EXPECT_EQ(tab->s2_multiselect->text(), "on!");
}

TEST_F(WordCommandsTab, SearchFindsOrRestoresTheRowAndSwitchesMultiselectOff) {
    tab->switchMultiSelect(true);
    // "ERZ" matches "Herz", so the search ignores case. From the start it finds row 1; from the
    // position it finds row 2; the third search finds nothing, shows 1/71 and leaves the cursor on
    // row 2.
    tab->s2_suchwort->setText(QStringLiteral("ERZ"));
    tab->s2_vomanfang->click();
    EXPECT_FALSE(tab->multiSelectOn());
    EXPECT_EQ(list.currentPosition(), 1);
    EXPECT_EQ(tab->recordFields[1]->text(), "Herz");
    tab->s2_abposition->click();
    EXPECT_EQ(list.currentPosition(), 2); // «Schmerz»
    prompter.expect({1, 71});
    tab->s2_abposition->click();
    EXPECT_EQ(lastPrompt().icon, PromptIcon::Information);
    EXPECT_EQ(list.currentPosition(), 2);
}

TEST_F(WordCommandsTab, LineChangeAndNoSpaceButtons) {
    ASSERT_TRUE(list.setCurrentPosition(1));
    // The button appends U+00A4 to the edited text. After saving, a second press asks 1/43 with NS
    // appended, as an information.
    tab->s2_lz->click();
    EXPECT_EQ(tab->recordFields[1]->text().toStdU16String().back(), u'\u00A4');
    ASSERT_TRUE(tab->saveClicked());
    prompter.expect({1, 43});
    tab->s2_lz->click();
    EXPECT_EQ(lastPrompt().appendText, " " + NS);
    EXPECT_EQ(lastPrompt().icon, PromptIcon::Information);

    // This button replaces the text with U+00B6, which is saved as the byte LB.
    tab->s2_zs->click();
    EXPECT_EQ(tab->recordFields[1]->text(), QString(QChar(0xB6)));
    ASSERT_TRUE(tab->saveClicked());
    EXPECT_EQ(list.row(1).text, LB);
}

TEST_F(WordCommandsTab, StartTimeAndNewWord) {
    ASSERT_TRUE(list.setCurrentPosition(2));
    QSignalSpy taken(tab, &WordTableTab::startTimeTaken);
    // The signal carries the current row's ZEIT, 10500.
    tab->s2_alsstartzeit->click();
    ASSERT_EQ(taken.count(), 1);
    EXPECT_EQ(taken.at(0).at(0).toInt(), 10500);

    // A new word starts an insert prefilled with the current row's time; New and Delete stay
    // disabled while it is open.
    tab->s2_neuanlage->click();
    EXPECT_EQ(list.state(), lyrics::EditState::Insert);
    EXPECT_EQ(tab->recordFields[0]->text(), "10500");
    EXPECT_FALSE(tab->s2_neuanlage->isEnabled());
    EXPECT_FALSE(tab->s2_loeschen->isEnabled());
}

TEST_F(WordCommandsTab, UmlautKeyCommandCountsTheReplacements) {
    // At 50000 the row sorts last. The expected result shows three replacements: \xFC and \xDF
    // become letter pairs, * becomes +, and \xB7 is kept.
    fill({{50000, "Gr\xFC\xB7\xDF" "e*"}});
    prompter.expect({1, 140}, Answer::Yes).expect({1, 141});
    tab->replaceUmlautsKey();
    EXPECT_EQ(lastPrompt().appendText, " 3");
    EXPECT_EQ(list.row(list.rowCount() - 1).text, "Grue\xB7sse+");
}

// ---- the dialogs -----------------------------------------------------------------------

TEST_F(WordCommandsTab, ReplaceDialogPreviewsKeysAndKeepsOpenOnARefusedText) {
    // applied records each text and rule the dialog submits; the callback returns true to let the
    // dialog close.
    std::vector<std::pair<std::string, int>> applied;
    TForm23 dialog(nullptr, prompter, "Herz",
                   [&](const std::string& text, int rule) {
                       applied.emplace_back(text, rule);
                       const lyrics::ReplaceResult r = lyrics::replaceText(
                           list, "Herz", text, static_cast<lyrics::ReplaceRule>(rule), prompter);
                       if (r.message) showRefusal(prompter, *r.message);
                       return !r.keepDialogOpen;
                   });
    dialog.show();
    EXPECT_FALSE(dialog.Edit1->isEnabled());
    EXPECT_EQ(dialog.wort->text(), "Herz");
    EXPECT_TRUE(dialog.regel[2]->isChecked());

    dialog.wort->clear();
    QTest::keyClicks(dialog.wort, "a-b c");
    // Typing maps '-' to U+00AC and ' ' to U+00B7.
    EXPECT_EQ(dialog.wort->text(), QStringLiteral("a\u00ACb\u00B7c"));

    dialog.schaltersilbe->click();
    // The first press appends U+00A4; a second press asks 16/7.
    EXPECT_EQ(dialog.wort->text(), QStringLiteral("a\u00ACb\u00B7c\u00A4"));
    prompter.expect({16, 7});
    dialog.schaltersilbe->click();

    dialog.wort->setText(QStringLiteral("Herz"));
    // Saving the unchanged "Herz" is refused with 23/3, so the callback keeps the dialog open.
    prompter.expect({23, 3});
    dialog.speichern->click();
    EXPECT_TRUE(dialog.isVisible());

    ASSERT_TRUE(list.setCurrentPosition(1));
    // Rule 0 with the word set to U+00B6 replaces "Herz" in current row 1 with LB and closes the
    // dialog as accepted.
    dialog.zs->click();
    dialog.regel[0]->setChecked(true);
    dialog.speichern->click();
    EXPECT_FALSE(dialog.isVisible());
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
    ASSERT_EQ(applied.size(), 2u);
    EXPECT_EQ(applied.back(), std::make_pair(LB, 0));
    EXPECT_EQ(list.row(1).text, LB);
}

TEST(TForm18Dialog, OffersTheFourGridsAndReturnsTheChoice) {
    // The grid index is preselected in the combo box; an out-of-range 9 falls back to the last
    // entry, 3.
    TForm18 dialog(nullptr, 2);
    ASSERT_EQ(dialog.Quantisierung->count(), 4);
    EXPECT_EQ(dialog.Quantisierung->itemText(0), "Viertel");
    EXPECT_EQ(dialog.Quantisierung->itemText(3), "Sechzehntel");
    EXPECT_EQ(dialog.Quantisierung->currentIndex(), 2);
    EXPECT_EQ(dialog.speichern->text(), "&Start");
    dialog.Quantisierung->setCurrentIndex(1);
    dialog.speichern->click();
    // result() is the chosen index, or nullopt when the dialog is cancelled.
    EXPECT_EQ(dialog.result(), std::optional<int>(1));

    TForm18 cancelled(nullptr, 9);
    EXPECT_EQ(cancelled.Quantisierung->currentIndex(), 3);
    cancelled.abbrechen->click();
    EXPECT_EQ(cancelled.result(), std::nullopt);
}

} // namespace
} // namespace versilla::app::testing
