// Dictionary hyphenation on tab 3 and the syllable-to-note check on tab 4.
#include "SongBuilder.h"
#include "TextFixture.h"

#include "app/Text.h"
#include "app/dialogs/TForm15.h"
#include "text/HyphenDictionaries.h"

#include <QComboBox>
#include <QLabel>
#include <QPushButton>
#include <QTemporaryDir>

#include <algorithm>

namespace versilla::app::testing {
namespace {

std::string threeNoteSong() {
    workflowtest::Track t;
    t.bpm(0, 120)
        .noteOn(480, 1, 60).noteOff(720, 1, 60)
        .noteOn(960, 1, 62).noteOff(1200, 1, 62)
        .noteOn(1440, 1, 64).noteOff(1680, 1, 64)
        .end(1920);
    return workflowtest::songBytes(0, 480, {t});
}

bool offers(const std::vector<HyphenationEntry>& entries, int value, const QString& name) {
    return std::any_of(entries.begin(), entries.end(),
                       [&](const HyphenationEntry& e) { return e.value == value && e.name == name; });
}

TEST_F(TextTest, EmptyDictionaryFolderLeavesTheBuiltInRules) {
    QTemporaryDir empty;
    ASSERT_TRUE(empty.isValid());
    tab3().setDictionaryFolder(empty.path().toStdString());
    showTab(2);
    dialogs.hyphenationLanguage = 0;
    tab3().setText("Alle meine Entchen");
    tab3().s3_st->click();
    EXPECT_EQ(dialogs.hyphenationCalls, 1);
    EXPECT_TRUE(dialogs.hyphenationEntries.empty());
    // The built-in German rules, exactly as before: capital vowels open no break.
    EXPECT_EQ(tab3().text(), "Alle mei-ne Entchen");
    EXPECT_EQ(window->settings().integer("SPRACHE"), 0);
}

TEST_F(TextTest, GermanDictionaryIsOfferedChosenAndRemembered) {
    showTab(2);
    dialogs.hyphenationLanguage = 2;
    tab3().setText("Alle meine Entchen\r\nschwimmen auf dem See");
    tab3().s3_st->click();
    // The system's dictionaries (scripts/setup installs them) follow the two built-in entries.
    EXPECT_TRUE(offers(dialogs.hyphenationEntries, 2, QStringLiteral("Deutsch (Wörterbuch)")));
    EXPECT_TRUE(offers(dialogs.hyphenationEntries, 3, QStringLiteral("English (dictionary)")));
    EXPECT_TRUE(offers(dialogs.hyphenationEntries, 4, QStringLiteral("Français")));
    EXPECT_EQ(tab3().text(), "Al-le mei-ne Ent-chen\r\nschwim-men auf dem See");
    EXPECT_EQ(window->settings().integer("SPRACHE"), 2);

    // The next run preselects the dictionary.
    dialogs.hyphenationLanguage.reset();
    tab3().s3_st->click();
    EXPECT_EQ(dialogs.hyphenationCurrent, 2);
}

TEST_F(TextTest, MissingDictionaryChangesNothing) {
    QTemporaryDir empty;
    ASSERT_TRUE(empty.isValid());
    tab3().setDictionaryFolder(empty.path().toStdString());
    ASSERT_TRUE(window->settings().writeInteger("SPRACHE", 1).ok());
    showTab(2);
    dialogs.hyphenationLanguage = 2; // chosen, but not in this folder
    tab3().setText("Alle meine Entchen");
    prompter.expect(MessageId{1, 172});
    tab3().s3_st->click();
    EXPECT_EQ(tab3().text(), "Alle meine Entchen");
    EXPECT_EQ(window->settings().integer("SPRACHE"), 1);
}

TEST(TForm15Test, DictionaryEntriesFollowTheBuiltInRules) {
    const std::vector<HyphenationEntry> entries = {{2, QStringLiteral("Deutsch (Wörterbuch)")},
                                                   {4, QStringLiteral("Français")}};
    TForm15 dialog(nullptr, 4, nullptr, std::nullopt, entries);
    ASSERT_EQ(dialog.Sprache->count(), 4);
    EXPECT_EQ(dialog.Sprache->itemText(0), "Deutsch");
    EXPECT_EQ(dialog.Sprache->itemText(1), "English");
    EXPECT_EQ(dialog.Sprache->itemText(2), "Deutsch (Wörterbuch)");
    EXPECT_EQ(dialog.Sprache->currentIndex(), 3);
    dialog.Sprache->setCurrentIndex(2);
    dialog.speichern->click();
    EXPECT_EQ(dialog.result(), 2); // the stored value, not the list position

    const struct {
        int current;
        int index;
    } preselect[] = {{0, 0}, {1, 1}, {2, 2}, {9, 0} /* no longer installed */, {-1, 0}};
    for (const auto& p : preselect) {
        TForm15 d(nullptr, p.current, nullptr, std::nullopt, entries);
        EXPECT_EQ(d.Sprache->currentIndex(), p.index) << p.current;
    }
    TForm15 english(nullptr, 1, nullptr, std::nullopt, entries);
    english.speichern->click();
    EXPECT_EQ(english.result(), 1);
}

TEST_F(TextTest, Tab4ShowsSyllablesAgainstMelodyNotes) {
    openSong(threeNoteSong());
    tab3().setText("Alle Welt");
    userSwitch(3);
    ASSERT_EQ(window->PageControl1->currentIndex(), 3);
    EXPECT_EQ(tab4().s5_silben->text(), "2 Silben, 3 Melodienoten");
    EXPECT_FALSE(tab4().syllableCount().matches());
    EXPECT_EQ(tab4().s5_silben->palette().color(QPalette::WindowText), QColor(Qt::red));

    // Split as sung, the text has one syllable per note.
    userSwitch(2);
    dialogs.hyphenationLanguage = 2;
    tab3().s3_st->click();
    ASSERT_EQ(tab3().text(), "Al-le Welt");
    userSwitch(3);
    EXPECT_EQ(tab4().s5_silben->text(), "3 Silben, 3 Melodienoten");
    EXPECT_TRUE(tab4().syllableCount().matches());
    EXPECT_EQ(tab4().s5_silben->palette().color(QPalette::WindowText), QColor(0, 128, 0));
}

TEST_F(TextTest, Tab4CountLeavesOutTheIntroAndFollowsTheMelodyChannel) {
    openSong(threeNoteSong());
    tab3().setText("Titel\r\nHal-lo Welt");
    userSwitch(3);
    EXPECT_EQ(tab4().s5_silben->text(), "4 Silben, 3 Melodienoten");
    select(tab4().s5_text, 0, 6); // "Titel" and its line mark: the intro
    EXPECT_EQ(tab4().s5_silben->text(), "3 Silben, 3 Melodienoten");
    select(tab4().s5_text, 2, 3); // not from the start: no intro
    EXPECT_EQ(tab4().s5_silben->text(), "4 Silben, 3 Melodienoten");

    // A channel without notes, chosen while the text stays the same.
    userSwitch(2);
    ASSERT_TRUE(window->settings().writeInteger("MELODIE", 5).ok());
    userSwitch(3);
    EXPECT_EQ(tab4().s5_silben->text(), "4 Silben, keine Noten auf dem Melodiekanal");
    EXPECT_EQ(tab4().s5_silben->palette().color(QPalette::WindowText), QColor(Qt::red));
}

} // namespace
} // namespace versilla::app::testing

namespace versilla::app::testing {
namespace {

// The melody channel chosen after opening is the one the assignment uses, so
// the count shown on tab 4 and the assignment agree.
TEST_F(TextTest, AssignmentTakesTheMelodyChannelChosenAfterOpening) {
    workflowtest::Track t;
    t.bpm(0, 120)
        .noteOn(480, 1, 60).noteOff(720, 1, 60)
        .noteOn(960, 2, 67).noteOff(1200, 2, 67)
        .noteOn(1440, 1, 64).noteOff(1680, 1, 64)
        .noteOn(1920, 2, 69).noteOff(2160, 2, 69)
        .end(2400);
    openSong(workflowtest::songBytes(0, 480, {t}));
    ASSERT_TRUE(window->settings().writeInteger("MELODIE", 2).ok()); // as "M&elodiekanal festlegen" stores it
    tab3().setText("zwei Noten");
    userSwitch(3);
    EXPECT_EQ(tab4().s5_silben->text(), "2 Silben, 2 Melodienoten");
    prompter.expect(MessageId{1, 74}, Answer::Yes);
    prompter.expect(MessageId{1, 77});
    tab4().s5_auto->click();
    const auto rows = ws().list().rows();
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ(rows[0].zeit, 1000); // the channel-2 notes at ticks 960 and 1920
    EXPECT_EQ(rows[1].zeit, 2000);
}

} // namespace
} // namespace versilla::app::testing

namespace versilla::app::testing {
namespace {

// Changing the melody channel or "GLEICH" from the menu while tab 4 is shown
// brings the count up to date at once.
TEST_F(TextTest, Tab4CountFollowsTheMenuSettings) {
    workflowtest::Track t;
    t.bpm(0, 120)
        .noteOn(0, 1, 60).noteOff(240, 1, 60)
        .noteOn(480, 1, 62).noteOn(480, 1, 67) // a chord: its second note only with "GLEICH"
        .noteOff(720, 1, 62).noteOff(720, 1, 67)
        .noteOn(960, 1, 64).noteOff(1200, 1, 64)
        .end(1440);
    openSong(workflowtest::songBytes(0, 480, {t}));
    tab3().setText("Al-le Welt geht");
    userSwitch(3);
    EXPECT_EQ(tab4().s5_silben->text(), "4 Silben, 3 Melodienoten");

    dialogs.equalTime = true;
    window->GleicheZeit1Click();
    EXPECT_EQ(tab4().s5_silben->text(), "4 Silben, 4 Melodienoten");
    EXPECT_TRUE(tab4().syllableCount().matches());

    dialogs.melodyChannel = 4;
    window->Melodiekanal1Click();
    EXPECT_EQ(tab4().s5_silben->text(), "4 Silben, keine Noten auf dem Melodiekanal");
}

} // namespace
} // namespace versilla::app::testing
