/*
 * Tests for the channel, choice, lyric-kind, background-colour and about dialogs, driven without a
 * user. Each case builds a dialog from a stored value, changes its combo box, calls a click slot
 * or clicks a button, and checks result(): the chosen value on save and nullopt on cancel.
 * SeamRecorder is given scripted colour-picker answers in colourAnswers, which are used in order,
 * one per picker call, with -1 meaning the picker was cancelled. Its boxes field records every
 * message box that was shown. Static entry points that use exec() are answered from the event loop
 * through QTimer.
 */
#include "SeamRecorder.h"
#include "app/dialogs/ChannelDialog.h"
#include "app/dialogs/ChoiceDialog.h"
#include "app/dialogs/TForm24.h"
#include "app/dialogs/TForm25.h"
#include "app/dialogs/TForm6.h"

#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QPushButton>
#include <QTimer>

#include <gtest/gtest.h>

using namespace versilla::app;

namespace {

/// The designed size, or wider where the desktop's font needs more room.
void expectAtLeast(const QWidget& w, int width, int height) {
    EXPECT_GE(w.width(), width);
    EXPECT_GE(w.height(), height);
    // A minimum size equal to the maximum size means the user cannot resize the dialog.
    EXPECT_EQ(w.minimumSize(), w.maximumSize()) << "fixed size";
}

// Collects the item texts in list order, so a whole combo box can be compared with one
// QStringList.
QStringList entries(const QComboBox* list) {
    QStringList texts;
    for (int i = 0; i < list->count(); ++i) texts << list->itemText(i);
    return texts;
}

/// Caption rows "item0"/"item1" as the caption table of another language holds them.
CaptionLookup englishItems() {
    // Any other object name gives an empty QString, which the dialogs treat as "no caption", so
    // that entry keeps its design text.
    return [](const QString& object) -> QString {
        if (object == QLatin1String("item0")) return QStringLiteral("Skip notes at the same time");
        if (object == QLatin1String("item1")) return QStringLiteral("Use notes at the same time");
        return {};
    };
}

} // namespace

TEST(ChannelDialogs, ABlankMelodyChannelPreselects1AndStores1) {
    // A stored channel of 0 means no channel is set; the dialog then preselects "1", and saving
    // without a change returns 1.
    TForm13 dialog(nullptr, 0, nullptr);
    EXPECT_EQ(dialog.objectName(), QStringLiteral("TForm13"));
    EXPECT_EQ(dialog.windowTitle(), QStringLiteral("Melodiekanal festlegen"));
    // Sixteen entries, each showing its channel number, so index i stands for channel i+1.
    ASSERT_EQ(dialog.TextSpur->count(), 16);
    EXPECT_EQ(dialog.TextSpur->itemText(15), QStringLiteral("16"));
    EXPECT_EQ(dialog.TextSpur->currentText(), QStringLiteral("1"));
    // The dialog's own result() hides QDialog::result(); the qualified call on the next lines
    // checks Qt's accept/reject code instead.
    dialog.speichernClick();
    EXPECT_EQ(dialog.result(), 1);
    EXPECT_EQ(dialog.QDialog::result(), QDialog::Accepted);
}

TEST(ChannelDialogs, TextChannel16PreselectsAndStores16) {
    TForm12 dialog(nullptr, 16, nullptr);
    EXPECT_EQ(dialog.objectName(), QStringLiteral("TForm12"));
    expectAtLeast(dialog, 215, 115);
    EXPECT_EQ(dialog.TextSpur->objectName(), QStringLiteral("TextSpur"));
    EXPECT_EQ(dialog.TextSpur->currentText(), QStringLiteral("16"));
    dialog.speichernClick();
    EXPECT_EQ(dialog.result(), 16);
}

TEST(ChannelDialogs, ChoosingAnotherChannelAndCancelling) {
    TForm12 dialog(nullptr, 3, nullptr);
    // Channel 3 sits at index 2. Index 9 stands for channel 10, which the second dialog returns.
    EXPECT_EQ(dialog.TextSpur->currentIndex(), 2);
    dialog.TextSpur->setCurrentIndex(9);
    // Cancelling discards the changed selection, so result() is nullopt even though index 9 was
    // chosen.
    dialog.abbrechenClick();
    EXPECT_EQ(dialog.result(), std::nullopt);
    EXPECT_EQ(dialog.QDialog::result(), QDialog::Rejected);

    // A fresh dialog is needed because the first one has already finished as rejected.
    TForm12 again(nullptr, 3, nullptr);
    again.TextSpur->setCurrentIndex(9);
    again.speichernClick();
    EXPECT_EQ(again.result(), 10);
}

TEST(ChannelDialogs, MelodyProposalLineSitsBetweenListAndButtonsAndFits) {
    TForm13 dialog(nullptr, 5, nullptr);
    const QSize before = dialog.size();
    const QString text = QStringLiteral("Vorschlag aus dem Song: Kanal 5 (Spur „Ein sehr langer Spurname“)");
    // showProposal creates the label vorschlagtext and makes the dialog taller. The null check
    // confirms the label exists, and the preselected channel stays 5.
    dialog.showProposal(text);
    ASSERT_NE(dialog.vorschlagtext, nullptr);
    EXPECT_EQ(dialog.vorschlagtext->text(), text);
    EXPECT_EQ(dialog.TextSpur->currentText(), QStringLiteral("5"));
    // Below the list, above the buttons, wide enough for its text.
    EXPECT_GT(dialog.vorschlagtext->geometry().top(), dialog.TextSpur->geometry().bottom());
    EXPECT_LT(dialog.vorschlagtext->geometry().bottom(), dialog.speichern->geometry().top());
    // The label must be at least as wide as its text's horizontal advance, so the long track name
    // is not clipped.
    EXPECT_GE(dialog.vorschlagtext->width(), dialog.vorschlagtext->fontMetrics().horizontalAdvance(text));
    EXPECT_GT(dialog.height(), before.height());
    EXPECT_LE(dialog.speichern->geometry().bottom(), dialog.height());
    EXPECT_LE(dialog.abbrechen->geometry().right(), dialog.width());
    dialog.speichernClick();
    EXPECT_EQ(dialog.result(), 5);
}

TEST(ChannelDialogs, ModalSingleBorderNoTitleBarButtonsAndThemeColour) {
    // The fourth argument sets the window background, which the palette check at the end of this
    // test reads back.
    TForm13 dialog(nullptr, 0, nullptr, QColor(200, 241, 253));
    const Qt::WindowFlags flags = dialog.windowFlags();
    // CustomizeWindowHint together with only the title hint gives a title bar without a close
    // button or system menu, so the dialog can be left only through its own buttons.
    EXPECT_TRUE(flags.testFlag(Qt::CustomizeWindowHint));
    EXPECT_TRUE(flags.testFlag(Qt::WindowTitleHint));
    EXPECT_FALSE(flags.testFlag(Qt::WindowCloseButtonHint));
    EXPECT_FALSE(flags.testFlag(Qt::WindowSystemMenuHint));
    EXPECT_TRUE(dialog.isModal());
    expectAtLeast(dialog, 215, 105);
    EXPECT_EQ(dialog.palette().color(QPalette::Window), QColor(200, 241, 253));
}

TEST(ChoiceDialogs, RunningModeShowsDesignEntriesAndStoresTheChoice) {
    // A stored true preselects index 1, the "MIT" entry. Saving returns whether index 1 is
    // selected.
    TForm17 dialog(nullptr, true, nullptr);
    EXPECT_EQ(dialog.runevents->objectName(), QStringLiteral("runevents"));
    EXPECT_EQ(entries(dialog.runevents), (QStringList{"Midifile wird OHNE Running Events erzeugt",
                                                      "Midifile wird MIT Running Events erzeugt"}));
    EXPECT_EQ(dialog.runevents->currentIndex(), 1);
    dialog.runevents->setCurrentIndex(0);
    dialog.speichernClick();
    EXPECT_EQ(dialog.result(), false);

    TForm17 off(nullptr, false, nullptr);
    EXPECT_EQ(off.runevents->currentIndex(), 0);
    off.runevents->setCurrentIndex(1);
    off.speichernClick();
    EXPECT_EQ(off.result(), true);
}

TEST(ChoiceDialogs, ListEntriesComeFromTheCaptionTableWhenItHasThem) {
    // The fifth argument is the caption lookup; both rows it answers replace the design texts.
    TForm19 dialog(nullptr, false, nullptr, std::nullopt, englishItems());
    EXPECT_EQ(dialog.gleich->objectName(), QStringLiteral("gleich"));
    EXPECT_EQ(entries(dialog.gleich), (QStringList{"Skip notes at the same time", "Use notes at the same time"}));
    EXPECT_EQ(dialog.gleich->currentIndex(), 0);
    dialog.abbrechenClick();
    EXPECT_EQ(dialog.result(), std::nullopt);

    // Only item1 in the table: item0 keeps its design text.
    TForm17 partial(nullptr, false, nullptr, std::nullopt, [](const QString& object) {
        // An empty answer for item0 leaves that row's design text in place, as the expectation
        // below shows.
        return object == QLatin1String("item1") ? QStringLiteral("with running status") : QString();
    });
    EXPECT_EQ(entries(partial.runevents),
              (QStringList{"Midifile wird OHNE Running Events erzeugt", "with running status"}));
}

TEST(ChoiceDialogs, EqualTimeDesignTexts) {
    TForm19 dialog(nullptr, true, nullptr);
    expectAtLeast(dialog, 226, 158);
    EXPECT_EQ(entries(dialog.gleich), (QStringList{"Zeitgleiche Noten ausblenden", "Zeitgleiche Noten verwenden"}));
    EXPECT_EQ(dialog.gleich->currentIndex(), 1);
    dialog.speichernClick();
    EXPECT_EQ(dialog.result(), true);
}

TEST(LyricKindDialog, ThreeEntriesPreselectedWithinTheListAndTheChoiceReturned) {
    // The stored value 1 preselects index 1; result() returns the selected index as an
    // optional<int>.
    TForm25 dialog(nullptr, 1, nullptr);
    expectAtLeast(dialog, 300, 135);
    EXPECT_EQ(dialog.windowTitle(), QStringLiteral("Liedtext schreiben als"));
    EXPECT_EQ(dialog.liedtext->objectName(), QStringLiteral("liedtext"));
    EXPECT_EQ(entries(dialog.liedtext),
              (QStringList{"Lyric-Events (Standard)", "Soft-Karaoke-Texte (.kar)", "Beides"}));
    EXPECT_EQ(dialog.liedtext->currentIndex(), 1);
    EXPECT_EQ(dialog.speichern->text(), QStringLiteral("&Speichern"));
    dialog.liedtext->setCurrentIndex(2);
    // The real button is clicked rather than the slot being called, which also checks that the
    // button's signal is connected.
    dialog.speichern->click();
    EXPECT_EQ(dialog.result(), std::optional<int>(2));
    EXPECT_EQ(dialog.QDialog::result(), QDialog::Accepted);

    // A stored value past the list preselects its last entry; cancel chooses nothing.
    TForm25 beyond(nullptr, 7, nullptr, std::nullopt, [](const QString& object) {
        // The stored 7 lies past the three entries and is clamped to the last index, 2, whose text
        // here comes from the caption lookup.
        return object == QLatin1String("item2") ? QStringLiteral("Both") : QString();
    });
    EXPECT_EQ(beyond.liedtext->currentIndex(), 2);
    EXPECT_EQ(beyond.liedtext->itemText(2), QStringLiteral("Both"));
    beyond.abbrechen->click();
    EXPECT_EQ(beyond.result(), std::nullopt);
    EXPECT_EQ(beyond.QDialog::result(), QDialog::Rejected);
}

TEST(BackgroundColourDialog, TheCurrentColourAgainStoresNothingAndShowsNoBox) {
    // Each test has its own recorder, so scripted answers and recorded boxes do not carry over
    // between tests.
    SeamRecorder seams;
    const qint64 current = 0x123456;
    seams.colourAnswers = {current};
    TForm24 dialog(nullptr, current);
    // Button2 opens the colour picker. The picker answers with the colour that is already stored,
    // so saving returns nullopt and shows no restart note.
    dialog.Button2Click();
    EXPECT_EQ(dialog.chosen(), current);
    dialog.speichernClick();
    EXPECT_EQ(dialog.result(), std::nullopt);
    EXPECT_TRUE(seams.boxes.empty());

    // The standard colour while it is already the background: nothing either.
    TForm24 standard(nullptr, TForm24::StandardColour);
    // Button1 chooses TForm24::StandardColour. Because that is already the stored colour, the
    // result is nullopt.
    standard.Button1Click();
    standard.speichernClick();
    EXPECT_EQ(standard.result(), std::nullopt);
    EXPECT_TRUE(seams.boxes.empty());
}

TEST(BackgroundColourDialog, ANewColourIsStoredWithTheRestartNote) {
    SeamRecorder seams;
    seams.colourAnswers = {0x00FF00};
    TForm24 dialog(nullptr, TForm24::StandardColour);
    EXPECT_EQ(dialog.objectName(), QStringLiteral("TForm24"));
    expectAtLeast(dialog, 341, 137);
    EXPECT_EQ(dialog.palette().color(QPalette::Window), QColor(200, 241, 253)); // 16642504
    dialog.Button2Click();
    // The window palette follows the chosen colour at once, before anything is saved.
    EXPECT_EQ(dialog.palette().color(QPalette::Window), QColor(0, 255, 0));
    dialog.speichernClick();
    EXPECT_EQ(dialog.result(), 0x00FF00);
    // A changed colour produces exactly one Information box with the restart note.
    ASSERT_EQ(seams.boxes.size(), 1u);
    EXPECT_EQ(seams.boxes[0].icon, BoxIcon::Information);
    EXPECT_EQ(seams.boxes[0].caption, QStringLiteral("Hinweis"));
    EXPECT_EQ(seams.boxes[0].text,
              QStringLiteral("Die neue Hintergrundfarbe wird erst nach einem Neustart von Versilla angezeigt."));
}

TEST(BackgroundColourDialog, StandardColourButtonAndCancelledColourDialog) {
    SeamRecorder seams;
    // -1 scripts a cancelled picker.
    seams.colourAnswers = {-1};
    TForm24 dialog(nullptr, 0x0000FF);
    dialog.Button1Click();
    EXPECT_EQ(dialog.palette().color(QPalette::Window), QColor(200, 241, 253));
    dialog.Button2Click(); // cancelled: the standard colour stays chosen
    EXPECT_EQ(dialog.chosen(), TForm24::StandardColour);
    dialog.speichernClick();
    EXPECT_EQ(dialog.result(), TForm24::StandardColour);
    // The standard colour differs from the stored 0x0000FF, so it is stored and the restart note
    // is shown once.
    EXPECT_EQ(seams.boxes.size(), 1u);
}

TEST(BackgroundColourDialog, SavingWithoutAChoiceOrCancellingChangesNothing) {
    SeamRecorder seams;
    TForm24 dialog(nullptr, 0x0000FF);
    // Saving without pressing either colour button chooses nothing.
    dialog.speichernClick();
    EXPECT_EQ(dialog.result(), std::nullopt);
    TForm24 cancelled(nullptr, 0x0000FF);
    cancelled.Button1Click();
    // Cancelling discards the colour already chosen with Button1.
    cancelled.abbrechenClick();
    EXPECT_EQ(cancelled.result(), std::nullopt);
    EXPECT_TRUE(seams.boxes.empty());
}

TEST(ReadOnlyColour, TheColourDialogsAnswer) {
    SeamRecorder seams;
    seams.colourAnswers = {0x808080, -1};
    // chooseReadOnlyColour returns the picker's answer as it is, and a cancelled picker (-1) gives
    // nullopt. The two calls use the two scripted answers in order.
    EXPECT_EQ(chooseReadOnlyColour(nullptr, 12632256), 0x808080);
    EXPECT_EQ(chooseReadOnlyColour(nullptr, 12632256), std::nullopt);
}

TEST(AboutBox, ShowsTheVersionAndClosesWithOk) {
    TForm6 box(nullptr, nullptr);
    EXPECT_EQ(box.objectName(), QStringLiteral("TForm6"));
    EXPECT_EQ(box.windowTitle(), QStringLiteral("Information"));
    EXPECT_EQ(box.version->objectName(), QStringLiteral("version"));
    EXPECT_EQ(box.version->text(), QStringLiteral("Version: 02.01.004"));
    // The queued click runs only after exec() starts its event loop, so exec() returns Accepted
    // without waiting for a user.
    QTimer::singleShot(0, box.OKButton, &QPushButton::click);
    EXPECT_EQ(box.exec(), QDialog::Accepted);
}

TEST(DialogStatics, ChooseRunsModallyAndReportsTheChoice) {
    // The static entry points run the dialog with exec(); press its button
    // from the event loop so the test never waits for a user.
    QTimer::singleShot(0, [] {
        // Looks for the visible TForm13 among the top-level widgets that choose() opened. Index 6
        // stands for channel 7.
        for (QWidget* w : QApplication::topLevelWidgets())
            if (auto* d = qobject_cast<TForm13*>(w); d && d->isVisible()) {
                d->TextSpur->setCurrentIndex(6);
                d->speichern->click();
            }
    });
    // choose() opens a TForm13 with stored channel 2 and exec(), and returns the channel saved by
    // the click above.
    EXPECT_EQ(TForm13::choose(nullptr, 2, nullptr), 7);
}
