// Menu texts, language switch, close query, hot keys and option commands of the main window.
#include "ShellFixture.h"

#include "app/AssignmentModel.h"
#include "app/KaraokeTab.h"
#include "app/Localizer.h"
#include "app/MainMenu.h"
#include "app/SongFactsPanel.h"
#include "app/TForm5.h"
#include "app/WordTableTab.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QCursor>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QStandardItemModel>
#include <QTableView>
#include <QTest>
#include <QTextEdit>

namespace versilla::app::testing {
namespace {

// Each setCaptionRow call feeds one caption row before the window starts. The test then expects
// these results: the "Item1" row titles the second top-level menu, and "Item111" and "Item100"
// label their menu items. The "M" in the last column of the "Item100" row goes with a Ctrl+M
// shortcut. Ctrl+O and Ctrl+S are expected on Öffnen and Speichern even though no row names them
// here.
TEST_F(ShellTest, MenuRowsSetMenuCaptionsItemsAndShortcuts) {
    setCaptionRow(0, 1, "Item1", "&Bearbeiten X", "");
    setCaptionRow(0, 1, "Item111", "&Sprache X", "");
    setCaptionRow(0, 1, "Item100", "&Midi X", "M");
    auto window = startedWindow();
    // menu() counts from 0, so menu(1) is the second top-level menu.
    EXPECT_EQ(window->MainMenu1->menu(1)->title(), "&Bearbeiten X");
    EXPECT_EQ(window->MainMenu1->SpracheEinstellen1->text(), "&Sprache X");
    EXPECT_EQ(window->MainMenu1->MidiAusgabegeraet1->text(), "&Midi X");
    EXPECT_EQ(window->MainMenu1->MidiAusgabegeraet1->shortcut(), QKeySequence(Qt::CTRL | Qt::Key_M));
    EXPECT_EQ(window->MainMenu1->Oeffnen1->shortcut(), QKeySequence(Qt::CTRL | Qt::Key_O));
    EXPECT_EQ(window->MainMenu1->Speichern1->shortcut(), QKeySequence(Qt::CTRL | Qt::Key_S));
}

// Each caption key fills one widget of the word table tab. s2_zs is expected to show the pilcrow
// U+00B6 followed by its caption. s2_lz is expected to begin with U+00A4, though no row is set for
// it here.
TEST_F(ShellTest, SingleLookupsFillTheWordTableTexts) {
    setCaptionRow(0, 1, "s2_zs", "ZS", "");
    setCaptionRow(0, 1, "Spalte2", "Silbe", "");
    setCaptionRow(0, 1, "CBGlobals1Save", "Sichern", "");
    auto window = startedWindow();
    EXPECT_EQ(window->TabSheet2->s2_zs->text(), QString(QChar(0xB6)) + "ZS");
    EXPECT_TRUE(window->TabSheet2->s2_lz->text().startsWith(QChar(0xA4)));
    // Header sections count from 0, so the "Spalte2" caption lands on column index 1.
    EXPECT_EQ(window->TabSheet2->gridModel->headerData(1, Qt::Horizontal).toString(), "Silbe");
    // The expected button text keeps one trailing space after the caption.
    EXPECT_EQ(window->TabSheet2->saveButton->text(), "Sichern ");
    // No row is set for s2_multiselect, so its text must come from the window's own texts table.
    EXPECT_EQ(window->TabSheet2->s2_multiselect->text(), window->texts.multiselectOnCaption);
}

// The window starts in language 0. A separate Localizer on the same data, set to language 1,
// supplies the English texts the window should show after the switch.
TEST_F(ShellTest, LanguageSwitchReloadsWindowAndMenuTexts) {
    setSetting("INSTLANG", "0");
    auto window = startedWindow();
    Localizer english(data());
    english.setLanguage(1);
    const QString germanTitle = window->windowTitle();
    const QString germanMenu = window->MainMenu1->menu(0)->title();
    // If the language 1 caption equalled the current title, the title check after the switch would
    // pass without any reload. The assert rules that out.
    ASSERT_NE(english.caption(1, "Caption"), germanTitle);

    // dialogs.language is the answer the language dialog gives when SpracheEinstellen1Click opens
    // it.
    dialogs.language = 1;
    window->SpracheEinstellen1Click();
    // The chosen language is stored under INSTLANG. The title, the first menu and the language
    // item are then expected in the language 1 texts.
    EXPECT_EQ(window->settings().integer("INSTLANG"), 1);
    EXPECT_EQ(window->windowTitle(), english.caption(1, "Caption"));
    EXPECT_EQ(window->MainMenu1->menu(0)->title(), english.caption(1, "Item0"));
    EXPECT_NE(window->MainMenu1->menu(0)->title(), germanMenu);
    EXPECT_EQ(window->MainMenu1->SpracheEinstellen1->text(), english.caption(1, "Item111"));
}

// Picking the language that is already active must not reload the window. The text typed into
// s1_nametext survives, which shows nothing reset it. The language dialog is still asked exactly
// once.
TEST_F(ShellTest, ChoosingTheSameLanguageReloadsNothing) {
    setSetting("INSTLANG", "0");
    auto window = startedWindow();
    window->Panel1->s1_nametext->setText("unverändert");
    dialogs.language = 0;
    window->SpracheEinstellen1Click();
    EXPECT_EQ(window->Panel1->s1_nametext->text(), "unverändert");
    EXPECT_EQ(dialogs.languageCalls, 1);
}

// One row of the close-query table. It holds the three states set before the query, the message
// expected (nullopt means no question at all), the answer the prompter gives, and what closeQuery
// must return.
struct CloseCase {
    const char* name;
    bool playing, listChanged, songUnsaved;
    std::optional<MessageId> asked;
    Answer answer;
    bool closes;
};

// A value-parameterised fixture: each CloseCase runs on a freshly started window.
class CloseQuery : public ShellTest, public ::testing::WithParamInterface<CloseCase> {};

TEST_P(CloseQuery, AsksAtMostOneQuestion) {
    const CloseCase& c = GetParam();
    auto window = startedWindow();
    // An unsaved song needs a real edit through makeSongUnsaved. The playing and listChanged flags
    // are set directly.
    if (c.songUnsaved) makeSongUnsaved(*window);
    window->state().playing = c.playing;
    window->workspace().list().marks().listChanged = c.listChanged;
    // With no message expected, the prompter is given nothing to answer, as in the "nothing" case.
    if (c.asked) prompter.expect(*c.asked, c.answer);
    EXPECT_EQ(window->closeQuery(), c.closes);
}

// Playing takes precedence: 1/51 is asked and the window refuses to close, whatever has changed. A
// changed list asks only 1/52, even when the song is also unsaved. An unsaved song alone asks
// 1/53. Yes closes, No keeps the window. The lambda makes each case's name the test's suffix.
INSTANTIATE_TEST_SUITE_P(
    Cases, CloseQuery,
    ::testing::Values(CloseCase{"nothing", false, false, false, std::nullopt, Answer::Ok, true},
                      CloseCase{"playing", true, true, true, MessageId{1, 51}, Answer::Ok, false},
                      CloseCase{"bothChangedOnlyAsks52", false, true, true, MessageId{1, 52}, Answer::Yes, true},
                      CloseCase{"listChangedNo", false, true, false, MessageId{1, 52}, Answer::No, false},
                      CloseCase{"unsavedYes", false, false, true, MessageId{1, 53}, Answer::Yes, true},
                      CloseCase{"unsavedNo", false, false, true, MessageId{1, 53}, Answer::No, false}),
    [](const auto& info) { return std::string(info.param.name); });

// Beenden must run the close query first. Only a Yes leads on to the close steps: the window
// hides, the working file is deleted and the settings are closed.
TEST_F(ShellTest, BeendenGoesThroughTheCloseQueryAndTheCloseSteps) {
    auto window = startedWindow();
    window->show();
    // An empty Sylo1.dbf is created in the data directory so the test can see whether closing
    // removes it.
    const QString working = QDir(data()).filePath("Sylo1.dbf");
    QFile file(working);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.close();

    window->workspace().list().marks().listChanged = true;
    // Answering No keeps the window visible and the file present. verify checks that 1/52 was
    // really asked before the second round expects it again.
    prompter.expect(MessageId{1, 52}, Answer::No);
    window->MainMenu1->Beenden1->trigger();
    EXPECT_TRUE(window->isVisible());
    EXPECT_TRUE(QFile::exists(working));
    prompter.verify();

    prompter.expect(MessageId{1, 52}, Answer::Yes);
    window->MainMenu1->Beenden1->trigger();
    EXPECT_FALSE(window->isVisible());
    EXPECT_FALSE(QFile::exists(working));
    EXPECT_FALSE(window->settings().isOpen());
}

// Ctrl+V in the search field with an empty clipboard shows message 1/61 and pastes nothing. With
// text on the clipboard it pastes as usual.
TEST_F(ShellTest, PasteWithoutTextOnTheClipboardShowsMessage61) {
    auto window = startedWindow();
    window->show();
    QLineEdit* search = window->TabSheet2->s2_suchwort;
    QApplication::clipboard()->clear();
    prompter.expect(MessageId{1, 61});
    QTest::keyClick(search, Qt::Key_V, Qt::ControlModifier);
    EXPECT_EQ(search->text(), "");
    prompter.verify();

    QApplication::clipboard()->setText("Wort");
    QTest::keyClick(search, Qt::Key_V, Qt::ControlModifier);
    EXPECT_EQ(search->text(), "Wort");
}

TEST_F(ShellTest, CopyrightHotKeyTogglesSettingAndIndicator) {
    setSetting("COPYRIGHT", "F");
    auto window = startedWindow();
    const auto keys = Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier;
    QTest::keyClick(window->Panel1, Qt::Key_C, keys);
    EXPECT_TRUE(window->settings().boolean("COPYRIGHT"));
    EXPECT_FALSE(window->Panel1->caus->isVisibleTo(window.get()));
    QTest::keyClick(window->Panel1, Qt::Key_C, keys);
    EXPECT_FALSE(window->settings().boolean("COPYRIGHT"));
    EXPECT_TRUE(window->Panel1->caus->isVisibleTo(window.get()));
}

// F1 records the window's current helpPage as one opened page. While playing, a second F1 adds
// nothing, so the count stays at 1.
TEST_F(ShellTest, HelpKeyOpensTopicPageExceptWhilePlaying) {
    auto window = startedWindow();
    QTest::keyClick(window->Panel1, Qt::Key_F1);
    ASSERT_EQ(dialogs.helpPages.size(), 1u);
    EXPECT_EQ(dialogs.helpPages[0], window->helpPage());
    window->state().playing = true;
    QTest::keyClick(window->Panel1, Qt::Key_F1);
    EXPECT_EQ(dialogs.helpPages.size(), 1u);
}

// Shift+Ctrl+Alt+X opens the background colour dialog once. The colour it returns, 0x123456, is
// stored both in FARBEBACK and in the window state.
TEST_F(ShellTest, BackgroundHotKeyStoresTheChosenColour) {
    auto window = startedWindow();
    dialogs.backgroundColour = 0x123456;
    QTest::keyClick(window->Panel1, Qt::Key_X, Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier);
    EXPECT_EQ(dialogs.backgroundCalls, 1);
    EXPECT_EQ(window->settings().integer("FARBEBACK"), 0x123456);
    EXPECT_EQ(window->state().backgroundColour, 0x123456);
}

// The window is shown, activated and switched to tab index 1 so the edit fields can take focus.
// processEvents lets the focus settle before the assert. Down then moves from s2_zielzeit to
// s2_schiebenzeit, and Up moves back.
TEST_F(ShellTest, UpAndDownMoveTheFocusBetweenEditFields) {
    auto window = startedWindow();
    window->show();
    window->activateWindow();
    QLineEdit* target = window->TabSheet2->s2_zielzeit;
    QLineEdit* shift = window->TabSheet2->s2_schiebenzeit;
    window->PageControl1->setCurrentIndex(1);
    target->setFocus();
    QApplication::processEvents();
    ASSERT_EQ(QApplication::focusWidget(), target);
    QTest::keyClick(target, Qt::Key_Down);
    EXPECT_EQ(QApplication::focusWidget(), shift);
    QTest::keyClick(shift, Qt::Key_Up);
    EXPECT_EQ(QApplication::focusWidget(), target);
}

// Each option command stores the value its dialog returns. Text channel 16 goes to TEXTSPUR and
// melody channel 1 to MELODIE. Running mode sets RUNEVENTS. Equal time sets GLEICH and
// state().gleich. The read-only colour goes to FARBE and becomes the disabled base colour of
// s1_tempo.
TEST_F(ShellTest, OptionCommandsStoreTheirChoice) {
    auto window = startedWindow();
    dialogs.textChannel = 16;
    dialogs.melodyChannel = 1;
    dialogs.runningMode = true;
    dialogs.equalTime = true;
    dialogs.readOnlyColour = 0x00FF00;
    window->MainMenu1->TextAusgabekanal1->trigger();
    window->MainMenu1->Melodiekanal1->trigger();
    window->MainMenu1->RunningMode1->trigger();
    window->MainMenu1->GleicheZeit1->trigger();
    window->MainMenu1->FarbeSchreibgeschuetzt1->trigger();
    EXPECT_EQ(window->settings().integer("TEXTSPUR"), 16);
    EXPECT_EQ(window->settings().integer("MELODIE"), 1);
    EXPECT_TRUE(window->settings().boolean("RUNEVENTS"));
    EXPECT_TRUE(window->settings().boolean("GLEICH"));
    EXPECT_TRUE(window->state().gleich);
    EXPECT_EQ(window->settings().integer("FARBE"), 0x00FF00);
    EXPECT_EQ(window->Panel1->s1_tempo->palette().color(QPalette::Disabled, QPalette::Base), QColor(0, 255, 0));

    // Cancelled dialogs change nothing.
    dialogs.textChannel.reset();
    // Resetting the optionals makes both dialogs answer as cancelled. The values stored in the
    // first round must then stay as they were.
    dialogs.readOnlyColour.reset();
    window->MainMenu1->TextAusgabekanal1->trigger();
    window->MainMenu1->FarbeSchreibgeschuetzt1->trigger();
    EXPECT_EQ(window->settings().integer("TEXTSPUR"), 16);
    EXPECT_EQ(window->settings().integer("FARBE"), 0x00FF00);
}

TEST_F(ShellTest, AboutMenuOpensTheAboutBox) {
    auto window = startedWindow();
    window->MainMenu1->UeberVersilla1->trigger();
    EXPECT_EQ(dialogs.aboutCalls, 1);
}

} // namespace
} // namespace versilla::app::testing

namespace versilla::app::testing {
namespace {

// startedWindow(3) gives the window three ports. The test indexes them 0 to 2.
TEST_F(ShellTest, DeviceMenuStoresAndOpensTheChosenDevice) {
    setSetting("INSTLANG", "0");
    setSetting("DEVICENR", "0");
    auto window = startedWindow(3);
    ASSERT_TRUE(window->firstActivation());
    // The device dialog is shown the current device, 0. Choosing 2 stores DEVICENR 2, opens port 2
    // and leaves port 0 closed.
    dialogs.device = 2;
    window->MainMenu1->MidiAusgabegeraet1->trigger();
    EXPECT_EQ(dialogs.deviceCurrent, 0);
    EXPECT_EQ(window->settings().integer("DEVICENR"), 2);
    EXPECT_TRUE(ports[2]->isOpen());
    EXPECT_FALSE(ports[0]->isOpen());

    // When port 1 fails to open, message 1/180 is shown. The port stays closed and the window does
    // not end.
    ports[1]->setFailOpen(true);
    dialogs.device = 1;
    // The editor stays open: the message says so and where to choose another
    // device, not that the program ends.
    prompter.expect(MessageId{1, 180});
    window->MainMenu1->MidiAusgabegeraet1->trigger();
    prompter.verify();
    EXPECT_FALSE(window->state().portOpen);
    EXPECT_FALSE(window->hasEnded());
    // Message 1/180 is read from the same data so its wording can be checked directly.
    Localizer german(data());
    const QString text = german.message(1, 180).text;
    EXPECT_FALSE(text.contains("wird beendet")) << text.toStdString();
    EXPECT_TRUE(text.contains("Bearbeiten / Midi-Ausgabegerät festlegen")) << text.toStdString();
    EXPECT_TRUE(text.contains("bleibt geöffnet")) << text.toStdString();
}

} // namespace
} // namespace versilla::app::testing

namespace versilla::app::testing {
namespace {

// In theme mode, Panel1 gets the window colour (200,241,253) and a box frame. s1_oeffnen moves
// from its designed 5,5 to 3,2.
TEST_F(ShellTest, ThemeModeColoursAndMovesThePanels) {
    auto window = startedWindow();
    ASSERT_TRUE(window->state().themeMode); // widget tests run in the Fusion style
    EXPECT_EQ(window->Panel1->palette().color(QPalette::Window), QColor(200, 241, 253));
    EXPECT_EQ(window->Panel1->s1_oeffnen->pos(), QPoint(3, 2)); // designed at 5,5
    EXPECT_EQ(window->Panel1->frameShape(), QFrame::Box);
}

// The caption row in group 5 with key "text3" supplies the text for the information window opened
// with 3. InformationScope shows the window and sets the wait cursor while it lives. Leaving the
// block hides the window again and removes the override cursor.
TEST_F(ShellTest, InformationWindowShowsItsTextWithTheHourglass) {
    setCaptionRow(0, 5, "text3", "Bitte warten", "");
    auto window = startedWindow();
    {
        InformationScope scope(window->informationWindow(), 3);
        EXPECT_TRUE(window->informationWindow().isVisible());
        EXPECT_EQ(window->informationWindow().Label1->text(), "Bitte warten");
        ASSERT_NE(QApplication::overrideCursor(), nullptr);
        EXPECT_EQ(QApplication::overrideCursor()->shape(), Qt::WaitCursor);
    }
    EXPECT_FALSE(window->informationWindow().isVisible());
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
}

// The window is shown, activated and switched to tab index 1 so the grid can hold focus. Return in
// the grid must then move the focus to some other widget.
TEST_F(ShellTest, EnterInTheGridMovesTheFocusOn) {
    auto window = startedWindow();
    window->show();
    window->activateWindow();
    window->PageControl1->setCurrentIndex(1);
    QTableView* grid = window->TabSheet2->wwDBGrid2;
    grid->setFocus();
    QApplication::processEvents();
    ASSERT_EQ(QApplication::focusWidget(), grid);
    QTest::keyClick(grid, Qt::Key_Return);
    EXPECT_NE(QApplication::focusWidget(), grid);
}

// Both karaoke panes ignore the grey read-only colour. They stay read-only but enabled. In all
// three colour groups they keep a white base, black text and the tab's own highlight pair, and
// their panel stays white.
TEST_F(ShellTest, KaraokePanesLookLikeKaraokeWhateverTheReadOnlyColour) {
    auto window = startedWindow();
    window->applyReadOnlyColour(0x00C0C0C0); // grey fields
    for (QTextEdit* pane : {window->TabSheet1->s1_oben, window->TabSheet1->s1_unten}) {
        SCOPED_TRACE(pane->objectName().toStdString());
        EXPECT_TRUE(pane->isReadOnly());
        EXPECT_TRUE(pane->isEnabled()); // not drawn like a disabled input
        for (auto group : {QPalette::Active, QPalette::Inactive, QPalette::Disabled}) {
            const QPalette p = pane->palette();
            EXPECT_EQ(p.color(group, QPalette::Base), QColor(Qt::white));
            EXPECT_EQ(p.color(group, QPalette::Text), QColor(Qt::black));
            EXPECT_EQ(p.color(group, QPalette::Highlight), KaraokeTab::kHighlight);
            EXPECT_EQ(p.color(group, QPalette::HighlightedText), KaraokeTab::kHighlightedText);
        }
    }
    // A clear colour, neither grey nor pale.
    EXPECT_GT(KaraokeTab::kHighlight.hsvSaturation(), 180);
    EXPECT_LT(KaraokeTab::kHighlight.value(), 230);
    EXPECT_EQ(window->TabSheet1->panel->palette().color(QPalette::Window), QColor(Qt::white));
    // The fields beside them do take the read-only colour.
    EXPECT_EQ(window->Panel1->s1_tempo->palette().color(QPalette::Disabled, QPalette::Base),
              QColor(0xC0, 0xC0, 0xC0));
}

} // namespace
} // namespace versilla::app::testing
