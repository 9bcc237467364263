// Commands that change something say in the information line what they did,
// in the language of the interface; writing and tempo change agree on the track.
#include "FlowFixture.h"

#include "app/AssignmentTab.h"
#include "app/Localizer.h"
#include "app/PlayerPanel.h"
#include "app/SongFactsPanel.h"
#include "app/WordTableTab.h"
#include "app/WritingPanel.h"
#include "app/controls/TNumEditVelk.h"
#include "app/dialogs/TForm11.h"
#include "core/TMidiFile.h"
#include "song/LyricForms.h"

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

namespace versilla::app::testing {
namespace {

// info() reads the information line. message() builds the text of message number in group 1 from
// the test data's catalog, so each expectation follows that catalog rather than a fixed string.
class ConfirmTest : public FlowTest {
protected:
    QString info(TForm1& window) const { return window.s1_liedtextinfo->text(); }
    QString message(int number) const {
        Localizer german(data());
        return german.message(1, number).text;
    }
};

TEST_F(ConfirmTest, WritingSaysHowManySyllablesWentIn) {
    auto window = openedWindow();
    lyrics::AssignmentList& list = window->workspace().list();
    ASSERT_TRUE(list.setCurrentPosition(0));
    // post() must return no value before writing; the test stops here if it does not.
    ASSERT_TRUE(list.setText("Lei"));
    ASSERT_FALSE(list.post().has_value());
    // Line-break rows are not syllables, so the expected count skips them, as message 183 does.
    int syllables = 0;
    for (const lyrics::Row& row : list.rows())
        syllables += song::isLineBreakText(row.text) ? 0 : 1;
    window->Panel9->s1_eintragen->click();
    // startsWith is used because the information line continues with the lyric-kind text checked
    // on the next line.
    EXPECT_TRUE(info(*window).startsWith(message(183).arg(syllables))) << info(*window).toStdString();
    EXPECT_TRUE(info(*window).contains(window->lyricKindsText()));
}

TEST_F(ConfirmTest, SavingNamesTheFileSavedTo) {
    auto window = openedWindow();
    files.savePath = QDir(data()).filePath("gespeichert").toStdString();
    window->Panel1->s1_speichern->click();
    // The message names only the file, with ".mid" added, not the full save path.
    EXPECT_TRUE(info(*window).startsWith(message(184).arg("gespeichert.mid"))) << info(*window).toStdString();
}

TEST_F(ConfirmTest, BeatSynchronisationSaysHowManyTimesMovedToWhichGrid) {
    auto window = openedWindow();
    const std::vector<lyrics::Row> before = window->workspace().list().rows();
    // The scripted quantisation dialog answers 0, whose grid the message names "Viertel".
    dialogs.quantisation = 0;
    window->TabSheet5->s5_synchro->click();
    const std::vector<lyrics::Row> after = window->workspace().list().rows();
    int moved = 0;
    // Rows are compared by index, which assumes that synchronisation keeps the row count and
    // order.
    for (std::size_t i = 0; i < after.size(); ++i)
        moved += after[i].zeit != before[i].zeit ? 1 : 0;
    ASSERT_GT(moved, 0);
    EXPECT_TRUE(info(*window).startsWith(
        message(185).arg(moved).arg(static_cast<int>(after.size())).arg(QStringLiteral("Viertel"))))
        << info(*window).toStdString();
}

TEST_F(ConfirmTest, RowCommandsSearchAndReplaceSayWhatTheyDid) {
    auto window = openedWindow();
    WordTableTab& tab = *window->TabSheet2;
    lyrics::AssignmentList& list = window->workspace().list();
    const int rows = list.rowCount();

    // Copy two marked rows to a time behind the song.
    tab.switchMultiSelect(true);
    tab.gridBinding->setMarkedRows({0, 1});
    tab.s2_zielzeit->setText(QString::number(list.row(0).zeit + 50));
    tab.s2_kopieren->click();
    ASSERT_EQ(list.rowCount(), rows + 2);
    EXPECT_TRUE(info(*window).startsWith(message(186).arg(2))) << info(*window).toStdString();

    tab.gridBinding->setMarkedRows({0, 1});
    tab.s2_schiebenzeit->setText(QStringLiteral("10"));
    tab.s2_verschieben->click();
    EXPECT_TRUE(info(*window).startsWith(message(187).arg(2))) << info(*window).toStdString();

    tab.gridBinding->setMarkedRows({0, 1});
    // Deleting asks question 1/69. It is answered Yes, and verify() checks that it was asked.
    prompter.expect(MessageId{1, 69}, Answer::Yes);
    tab.s2_blockloeschen->click();
    prompter.verify();
    ASSERT_EQ(list.rowCount(), rows);
    EXPECT_TRUE(info(*window).startsWith(message(188).arg(2))) << info(*window).toStdString();

    const std::string word = list.row(5).text;
    // fromLatin1 turns the row's 8-bit text bytes into the search field text one byte per
    // character.
    tab.s2_suchwort->setText(QString::fromLatin1(word.c_str()));
    tab.s2_vomanfang->click();
    const int found = list.currentPosition();
    ASSERT_GE(found, 0);
    // The message gives the found row 1-based, so row index 4 is reported as 5.
    EXPECT_TRUE(info(*window).startsWith(message(198).arg(found + 1))) << info(*window).toStdString();

    ASSERT_TRUE(list.setCurrentPosition(0));
    const std::string old = list.row(0).text;
    int same = 0;
    // Counts every row whose text equals row 0's text; message 189 is expected to report this
    // number.
    for (const lyrics::Row& r : list.rows())
        same += r.text == old ? 1 : 0;
    // The scripted replace dialog enters "Xa" and presses its button 2, after which prompt 23/2 is
    // expected.
    dialogs.replacePresses = {{"Xa", 2}};
    prompter.expect({23, 2});
    tab.s2_ersetzen->click();
    prompter.verify();
    EXPECT_TRUE(info(*window).startsWith(message(189).arg(same))) << info(*window).toStdString();
}

TEST_F(ConfirmTest, TempoDialogKeepsOpenOnALaterTempoRefusal) {
    Localizer localizer(data());
    TForm11 dialog(nullptr, 120, prompter, &localizer);
    // The check refuses any tempo below 100 bpm with message 11/1 and names NewTempo as the field
    // to focus.
    dialog.setCheck([](int bpm) -> std::optional<Refusal> {
        if (bpm < 100)
            return Refusal{MessageId{11, 1}, {}, "NewTempo", PromptIcon::Error};
        return std::nullopt;
    });
    dialog.show();
    // The dialog must be the active window, or focusWidget() would not reflect where focus went
    // after the refusal.
    QApplication::setActiveWindow(&dialog);
    dialog.NewTempo->setText(QStringLiteral("80"));
    dialog.speichern->setFocus();
    prompter.expect(MessageId{11, 1});
    dialog.speichern->click();
    prompter.verify();
    // After a refusal the dialog has no result, stays open and puts the focus back on NewTempo.
    EXPECT_FALSE(dialog.result().has_value());
    EXPECT_TRUE(dialog.isVisible());
    EXPECT_EQ(QApplication::focusWidget(), dialog.NewTempo);

    dialog.NewTempo->setText(QStringLiteral("120"));
    dialog.speichern->click();
    EXPECT_EQ(dialog.result(), 120);
}

TEST_F(ConfirmTest, TheWindowHandsTheSongsTempoCheckToTheDialog) {
    auto window = openedWindow();
    dialogs.tempo = 300;
    window->Panel1->s1_tempoauswahl->click();
    // The scripted tempo dialog applies the check it was handed to its answer, 300, and records
    // the refusal, which shows that the window passed the song's tempo check along.
    ASSERT_TRUE(dialogs.tempoCheckRefusal.has_value());
    EXPECT_EQ(dialogs.tempoCheckRefusal->message, (MessageId{11, 1}));
    EXPECT_EQ(dialogs.tempoCheckRefusal->focusField, "NewTempo");
}

} // namespace
} // namespace versilla::app::testing
