// Caption and message lookup over the tables of a copied data folder.
#include "ShellFixture.h"

#include "app/Localizer.h"
#include "app/TForm22.h"
#include "app/controls/TDBNavigatorVelk.h"

#include <QToolButton>

#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QWidget>

namespace versilla::app::testing {
namespace {

TEST(LocalizerKeys, MessageAndCaptionKeyLayouts) {
    // A message key is three right-aligned fields of 2, 2 and 3 characters: 0, 1, 6 become " 0", "
    // 1" and "  6"; 12, 23, 104 fill them exactly.
    EXPECT_EQ(Localizer::messageKey(0, 1, 6), QByteArray(" 0 1  6"));
    EXPECT_EQ(Localizer::messageKey(12, 23, 104), QByteArray("1223104"));
    const QByteArray key = Localizer::captionKey(0, 1, "s2_zs");
    // A caption key is 2 + 2 characters of numbers and the object name padded with spaces to 30:
    // "s2_zs" gets 25 spaces, 34 in all.
    EXPECT_EQ(key.size(), 34);
    EXPECT_EQ(key, QByteArray(" 0 1s2_zs") + QByteArray(25, ' '));
}

TEST_F(ShellTest, MessageLookupGivesCaptionAndTextWithLineBreaks) {
    Localizer localizer(data());
    const Localizer::Message message = localizer.message(1, 6);
    EXPECT_FALSE(message.caption.isEmpty());
    EXPECT_TRUE(message.text.contains("Versilla.dbf"));
    // The stored text has its line breaks turned into a bare '\n', with no '\r' left.
    EXPECT_TRUE(message.text.contains('\n'));
    EXPECT_FALSE(message.text.contains('\r'));

    localizer.setLanguage(1);
    EXPECT_NE(localizer.message(1, 6).caption, message.caption);

    // An unknown message number gives an empty caption and text rather than an error.
    const Localizer::Message missing = localizer.message(1, 999);
    EXPECT_TRUE(missing.caption.isEmpty());
    EXPECT_TRUE(missing.text.isEmpty());
}

TEST_F(ShellTest, CaptionRowsChangeCaptionsAndHintsAsStored) {
    // Rows are written before the Localizer is built over the copy.
    setCaptionRow(0, 1, "s1_nametext", "", "Nur der Hinweis");
    setCaptionRow(0, 1, "s1_oeffnen", "", "");
    setCaptionRow(0, 1, "s1_dauertext", "L\xE4nge", ""); // Windows-1252 bytes, as stored
    QWidget window;
    auto* name = new QLabel("Name-Design", &window);
    name->setObjectName("s1_nametext");
    name->setToolTip("alt");
    auto* open = new QPushButton("Öffnen-Design", &window);
    open->setObjectName("s1_oeffnen");
    open->setToolTip("alt");
    auto* length = new QLabel("Dauer-Design", &window);
    length->setObjectName("S1_DAUERTEXT"); // names compare without case
    auto* other = new QLabel("unberührt", &window);
    other->setObjectName("keine_zeile");

    Localizer localizer(data());
    localizer.applyCaptions(1, &window);
    // An empty caption keeps the design text, while a non-empty hint replaces the tooltip.
    EXPECT_EQ(name->text(), "Name-Design");
    EXPECT_EQ(name->toolTip(), "Nur der Hinweis");
    EXPECT_EQ(open->text(), "Öffnen-Design");
    // An empty hint clears the tooltip, unlike an empty caption.
    EXPECT_EQ(open->toolTip(), "");
    // The stored bytes are read as Windows-1252, so the label shows "Länge".
    EXPECT_EQ(length->text(), "Länge");
    // A widget without a row keeps its design text.
    EXPECT_EQ(other->text(), "unberührt");
    // The form's title comes from its "Caption" row.
    EXPECT_EQ(window.windowTitle(), localizer.caption(1, "Caption"));
    EXPECT_FALSE(window.windowTitle().isEmpty());
}

TEST_F(ShellTest, WindowCaptionIsEmptyWithoutItsRow) {
    QWidget window;
    window.setWindowTitle("Design");
    Localizer localizer(data());
    localizer.applyCaptions(99, &window); // a form number without rows
    // With no row the title is cleared to empty, not left at the design text.
    EXPECT_EQ(window.windowTitle(), "");
}

TEST_F(ShellTest, WordDialogButtonsGetTheirMarkPrefix) {
    setCaptionRow(0, 16, "zs", "Zeilensprung", "");
    setCaptionRow(0, 16, "schaltersilbe", "Silbe", "");
    QWidget window;
    auto* zs = new QPushButton(&window);
    zs->setObjectName("zs");
    auto* syllable = new QPushButton(&window);
    syllable->setObjectName("schaltersilbe");
    Localizer(data()).applyCaptions(16, &window);
    // Each of these two buttons gets its own one-character mark before its stored caption.
    EXPECT_EQ(zs->text(), QString(QChar(0xB6)) + "Zeilensprung");
    EXPECT_EQ(syllable->text(), QString(QChar(0xA4)) + "Silbe");
}

TEST_F(ShellTest, LanguageDialogListsLanguagesWithFlagsAndPreselectsTheCurrent) {
    Localizer localizer(data());
    const auto languages = readLanguages(data());
    ASSERT_GE(languages.size(), 2u);
    for (const auto& language : languages) EXPECT_FALSE(language.flag.isNull()) << language.name.toStdString();

    TForm22 dialog(localizer, 1, QColor(), nullptr);
    // The number passed to the constructor is the one preselected.
    EXPECT_EQ(dialog.selectedLanguage(), 1);
    EXPECT_EQ(dialog.grid->count(), static_cast<int>(languages.size()));
    // The record navigator with only Prior and Next, following the current row.
    const auto visible = dialog.DBNavigator1->VisibleButtons();
    // Of the six navigator buttons only the third and fourth are shown, Prior and Next per the
    // comment above.
    EXPECT_EQ(visible, (std::array<bool, 6>{false, false, true, true, false, false}));
    EXPECT_EQ(dialog.DBNavigator1->MoveBy(), 10);
    dialog.grid->setCurrentRow(0);
    // At the first row Prior is disabled and Next enabled.
    EXPECT_FALSE(dialog.prior->isEnabled());
    EXPECT_TRUE(dialog.next->isEnabled());
    dialog.DBNavigator1->press(TDBNavigatorVelk::Next);
    EXPECT_EQ(dialog.grid->currentRow(), 1);
    // Next from row 0 lands on row 1, and the selected language follows the current row's number.
    EXPECT_EQ(dialog.selectedLanguage(), languages[1].number);
    dialog.grid->setCurrentRow(dialog.grid->count() - 1);
    EXPECT_FALSE(dialog.next->isEnabled());
    dialog.DBNavigator1->press(TDBNavigatorVelk::Prior);
    // From the last row, where Next is disabled, Prior goes back to the row before it.
    EXPECT_EQ(dialog.grid->currentRow(), dialog.grid->count() - 2);
}

} // namespace
} // namespace versilla::app::testing
