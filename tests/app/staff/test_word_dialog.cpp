// The word dialog of the staff view: protected characters, its buttons and the
// rules of "&Speichern", with real key and mouse events.
#include "ScriptedPrompter.h"
#include "app/Localizer.h"
#include "app/controls/TNumEditVelk.h"
#include "app/dialogs/TForm16.h"

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

namespace {

using namespace versilla;
using app::TForm16;

// The single code-page byte that the "Silbe" button appends to the word. In the line edit the same
// mark shows as the two-byte UTF-8 form "\xC2\xA4", so results are compared with this byte and the
// widget text with the UTF-8 form.
const std::string kNoSpace = "\xA4";

TEST(WordDialog, TypedHyphensAndSpacesStayInsideTheSyllable) {
    testsupport::ScriptedPrompter prompter;
    TForm16 dialog(nullptr, prompter, staff::WordMode::New, staff::WordEntry{"", false, 1});
    // Typing goes through real key events, so the dialog swaps each '-' and each space for its
    // protected mark as it arrives. The expectation holds those marks in UTF-8, two bytes each.
    QTest::keyClicks(dialog.wort, QStringLiteral("rock-n roll"));
    EXPECT_EQ(dialog.wort->text(), QString::fromUtf8("rock\xC2\xAC" "n\xC2\xB7roll"));
    QTest::mouseClick(dialog.schaltersilbe, Qt::LeftButton);
    EXPECT_EQ(dialog.wort->text(), QString::fromUtf8("rock\xC2\xAC" "n\xC2\xB7roll\xC2\xA4"));
    // A second "Silbe" is refused and changes nothing.
    prompter.expect(MessageId{16, 7});
    QTest::mouseClick(dialog.schaltersilbe, Qt::LeftButton);
    EXPECT_EQ(dialog.wort->text(), QString::fromUtf8("rock\xC2\xAC" "n\xC2\xB7roll\xC2\xA4"));
    // Saving turns the widget's UTF-8 back into code-page bytes, so result()->word holds one byte
    // per mark: "rock", mark, "n", mark, "roll", kNoSpace.
    QTest::mouseClick(dialog.speichern, Qt::LeftButton);
    ASSERT_TRUE(dialog.result().has_value());
    EXPECT_EQ(dialog.result()->word, "rock\xAC" "n\xB7roll" + kNoSpace);
    // The entry's count of 1 comes back unchanged because the count field was never touched.
    EXPECT_EQ(dialog.result()->mehrfach, 1);
    // verify() checks that the one scripted message, 16/7, was really shown.
    prompter.verify();
}

// The count field is the editor's own numeric field with the word dialog's
// settings: up to 10 digits, no decimals, nothing below 0.
TEST(WordDialog, CountFieldIsTheNumericFieldControl) {
    testsupport::ScriptedPrompter prompter;
    TForm16 dialog(nullptr, prompter, staff::WordMode::New, staff::WordEntry{"", false, 1});
    // The field is found by the object name "mehrfach", so it must keep both that name and the
    // TNumEditVelk type.
    auto* count = dialog.findChild<app::TNumEditVelk*>(QStringLiteral("mehrfach"));
    ASSERT_NE(count, nullptr);
    EXPECT_EQ(count->Vorkommastellen(), 10);
    EXPECT_EQ(count->Nachkommastellen(), 0);
    count->clear();
    // Eleven digits are typed, but only 10 places are allowed before the decimal point, so the
    // eleventh is dropped and "1234567890" is left.
    QTest::keyClicks(count, QStringLiteral("12345678901"));
    EXPECT_EQ(count->text(), QStringLiteral("1234567890"));
    count->clear();
    // No decimal places are allowed, so the comma key is refused and "2,5" ends up as the digits
    // "25".
    QTest::keyClicks(count, QStringLiteral("2,5"));
    EXPECT_EQ(count->text(), QStringLiteral("25"));
}

TEST(WordDialog, SaveKeepsTheDialogOpenUntilTheRulesHold) {
    testsupport::ScriptedPrompter prompter;
    // Edit mode fills the widgets from the entry: "lo" goes into the word box, and the start-word
    // box is checked from the entry's true flag.
    TForm16 dialog(nullptr, prompter, staff::WordMode::Edit, staff::WordEntry{"lo", true, 1});
    EXPECT_EQ(dialog.wort->text(), QStringLiteral("lo"));
    EXPECT_TRUE(dialog.startwort->isChecked());
    // An empty count breaks a save rule. Message 16/6 is shown and result() stays empty, so the
    // dialog has not accepted.
    dialog.mehrfach->setText(QString());
    prompter.expect(MessageId{16, 6});
    QTest::mouseClick(dialog.speichern, Qt::LeftButton);
    EXPECT_FALSE(dialog.result().has_value());

    // After the zs click the box holds only the mark QChar 0xB6, so the earlier "lo" does not
    // survive the click.
    QTest::mouseClick(dialog.zs, Qt::LeftButton);
    EXPECT_EQ(dialog.wort->text(), QString(QChar(0xB6)));
    // mehrfach was emptied above, so typing "x3" shows that the letter is refused and the digit is
    // kept.
    QTest::keyClicks(dialog.mehrfach, QStringLiteral("x3"));
    EXPECT_EQ(dialog.mehrfach->text(), QStringLiteral("3")); // digits only
    QTest::mouseClick(dialog.speichern, Qt::LeftButton);
    ASSERT_TRUE(dialog.result().has_value());
    EXPECT_EQ(dialog.result()->word, "\xB6");
    EXPECT_EQ(dialog.result()->mehrfach, 3);
    // startWord is never touched after construction, so the saved flag is the one the entry
    // brought in.
    EXPECT_TRUE(dialog.result()->startWord);
    prompter.verify();
}

TEST(WordDialog, AnEmptyWordInEditModeAsksBeforeDeleting) {
    testsupport::ScriptedPrompter prompter;
    TForm16 dialog(nullptr, prompter, staff::WordMode::Edit, staff::WordEntry{"lo", false, 1});
    dialog.wort->clear();
    // In Edit mode an empty word leads to the question 16/2 rather than a refusal. Answering No
    // leaves result() empty and the dialog open for another try.
    prompter.expect(MessageId{16, 2}, Answer::No);
    QTest::mouseClick(dialog.speichern, Qt::LeftButton);
    EXPECT_FALSE(dialog.result().has_value());
    prompter.expect(MessageId{16, 2}, Answer::Yes);
    QTest::mouseClick(dialog.speichern, Qt::LeftButton);
    ASSERT_TRUE(dialog.result().has_value());
    // Answering Yes accepts the empty word, so the caller gets an entry whose word is "".
    EXPECT_EQ(dialog.result()->word, "");
    prompter.verify();
}

TEST(WordDialog, CaptionAndPromptFollowTheMode) {
    testsupport::ScriptedPrompter prompter;
    // Captions are read from the data folder, and language 1 gives the English texts checked
    // below.
    app::Localizer localizer(QStringLiteral(VERSILLA_DATA_DIR));
    localizer.setLanguage(1);
    // A default WordEntry is enough here because only the captions are checked.
    TForm16 edit(nullptr, prompter, staff::WordMode::Edit, staff::WordEntry{}, &localizer);
    EXPECT_EQ(edit.windowTitle(), QStringLiteral("Edit word"));
    EXPECT_EQ(edit.text1->text(), QStringLiteral("Change the word or syllable:"));
    EXPECT_EQ(edit.startwort->text(), QStringLiteral("First sung word after the preamble"));
    TForm16 fresh(nullptr, prompter, staff::WordMode::New, staff::WordEntry{}, &localizer);
    EXPECT_EQ(fresh.windowTitle(), QStringLiteral("New word"));
    EXPECT_EQ(fresh.text1->text(), QStringLiteral("Enter the new word or syllable:"));
    // New mode refuses an empty word instead of asking.
    prompter.expect(MessageId{16, 1});
    // Unlike the 16/2 question in Edit mode, New mode shows 16/1 and keeps result() empty.
    QTest::mouseClick(fresh.speichern, Qt::LeftButton);
    EXPECT_FALSE(fresh.result().has_value());
    prompter.verify();
}

} // namespace
