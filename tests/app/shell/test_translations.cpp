// The toolkit's own texts in the interface language: Qt's translations for file
// dialogs and menus, box buttons from the caption table, and the lead text of
// engine error boxes.
#include "ShellFixture.h"

#include "app/Localizer.h"
#include "app/QtDialogRunner.h"
#include "app/QtPrompter.h"
#include "app/QtTranslations.h"

#include <QAbstractButton>
#include <QApplication>
#include <QCoreApplication>
#include <QMessageBox>
#include <QPushButton>

namespace versilla::app::testing {
namespace {

// Asks Qt's own translation of "Look in:", which shows which Qt translation is currently
// installed.
QString fileDialogLookIn() {
    return QCoreApplication::translate("QFileDialog", "Look in:");
}

// The texts a freshly made box shows on its buttons, without any help from us.
QStringList toolkitButtonTexts() {
    // Buttons a fresh box makes get their texts from the installed translators alone.
    QMessageBox box(QMessageBox::Question, "t", "t",
                    QMessageBox::Ok | QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel);
    QStringList texts;
    for (auto b : {QMessageBox::Ok, QMessageBox::Yes, QMessageBox::No, QMessageBox::Cancel})
        texts << box.button(b)->text();
    return texts;
}

TEST_F(ShellTest, InterfaceLanguageDecidesTheToolkitsTextsAndSwitchesWithIt) {
    setSetting("INSTLANG", "0");
    // Before any window exists, the untranslated text comes back; a window started with INSTLANG 0
    // installs German.
    ASSERT_EQ(fileDialogLookIn(), "Look in:"); // nothing installed before the window
    {
        auto window = startedWindow();
        EXPECT_EQ(fileDialogLookIn(), "Suchen in:");
        EXPECT_EQ(QCoreApplication::translate("QFileDialog", "&Open"), "&Öffnen");
        EXPECT_EQ(toolkitButtonTexts(), (QStringList{"OK", "&Ja", "&Nein", "Abbrechen"}));

        // Switching to language 1 and back swaps the installed translations each time.
        dialogs.language = 1;
        window->SpracheEinstellen1Click();
        EXPECT_EQ(fileDialogLookIn(), "Look in:");
        EXPECT_EQ(toolkitButtonTexts(), (QStringList{"OK", "&Yes", "&No", "Cancel"}));

        dialogs.language = 0;
        window->SpracheEinstellen1Click();
        EXPECT_EQ(fileDialogLookIn(), "Suchen in:");
    }
    // The window takes its translations with it.
    EXPECT_EQ(fileDialogLookIn(), "Look in:");
    EXPECT_EQ(toolkitButtonTexts(), (QStringList{"OK", "&Yes", "&No", "Cancel"}));
}

TEST_F(ShellTest, ButtonTextsComeFromTheCaptionTable) {
    // BoxYes gets its own text; BoxRetry is given a blank text, so that button keeps the toolkit's
    // text, which is captured before captioning.
    setCaptionRow(0, 1, "BoxYes", "J&awohl", "");
    setCaptionRow(0, 1, "BoxRetry", "", ""); // no text: the button keeps its own
    Localizer german(data());
    QMessageBox box(QMessageBox::Question, "t", "t",
                    QMessageBox::Yes | QMessageBox::Retry | QMessageBox::Abort);
    const QString retryBefore = box.button(QMessageBox::Retry)->text();
    captionBoxButtons(box, german);
    EXPECT_EQ(box.button(QMessageBox::Yes)->text(), "J&awohl");
    // Abort has no row set here, so its "&Abbrechen" comes from the caption table as shipped.
    EXPECT_EQ(box.button(QMessageBox::Abort)->text(), "&Abbrechen");
    EXPECT_EQ(box.button(QMessageBox::Retry)->text(), retryBefore);

    // The same box, captioned again in English, replaces the texts set by the German pass, Retry
    // included.
    Localizer english(data());
    english.setLanguage(1);
    captionBoxButtons(box, english);
    EXPECT_EQ(box.button(QMessageBox::Yes)->text(), "&Yes");
    EXPECT_EQ(box.button(QMessageBox::Retry)->text(), "&Retry");
}

TEST_F(ShellTest, QuestionBoxShowsTheMessageAndTheTableButtons) {
    Localizer german(data());
    QtPrompter prompter(german);
    Prompt prompt;
    // Message 1/17 as a Yes/No question with No as the default: the title and text come from the
    // message table, and No is both the default and the escape button.
    prompt.message = MessageId{1, 17};
    prompt.icon = PromptIcon::Question;
    prompt.buttons = PromptButtons::YesNo;
    prompt.defaultAnswer = Answer::No;
    const std::unique_ptr<QMessageBox> box = prompter.makeBox(prompt);
    EXPECT_EQ(box->windowTitle(), german.message(1, 17).caption);
    EXPECT_EQ(box->text(), german.message(1, 17).text);
    EXPECT_EQ(box->button(QMessageBox::Yes)->text(), "&Ja");
    EXPECT_EQ(box->button(QMessageBox::No)->text(), "&Nein");
    EXPECT_EQ(static_cast<QAbstractButton*>(box->defaultButton()), box->button(QMessageBox::No));
    EXPECT_EQ(box->escapeButton(), box->button(QMessageBox::No));

    // After the language switch, the same prompter's next box has English texts for the three
    // abort/retry/ignore buttons.
    german.setLanguage(1);
    prompt.buttons = PromptButtons::AbortRetryIgnore;
    const std::unique_ptr<QMessageBox> english = prompter.makeBox(prompt);
    EXPECT_EQ(english->button(QMessageBox::Abort)->text(), "&Abort");
    EXPECT_EQ(english->button(QMessageBox::Retry)->text(), "&Retry");
    EXPECT_EQ(english->button(QMessageBox::Ignore)->text(), "&Ignore");
}

TEST_F(ShellTest, EngineErrorsLeadWithTheLanguagesText) {
    Localizer localizer(data());
    const QString detail = "/tmp/x/Sylo2.dbf: cannot be written";
    // The result is message 1/112's text, a newline, then the detail; English leads differently
    // but ends the same way.
    const QString german = engineErrorText(localizer, detail);
    EXPECT_TRUE(german.startsWith(localizer.message(1, 112).text)) << german.toStdString();
    EXPECT_TRUE(german.endsWith("\n" + detail));
    localizer.setLanguage(1);
    const QString english = engineErrorText(localizer, detail);
    EXPECT_NE(english, german);
    EXPECT_TRUE(english.endsWith("\n" + detail));
    // Language 7 has no texts, so only the detail is returned, with no leading newline.
    localizer.setLanguage(7); // a language without texts: the detail alone
    EXPECT_EQ(engineErrorText(localizer, detail), detail);
}

} // namespace
} // namespace versilla::app::testing
