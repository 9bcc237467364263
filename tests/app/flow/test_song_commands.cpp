// Song commands of the main window: what open, write, undo, close and save
// show and enable.
#include "FlowFixture.h"

#include "app/KaraokeTab.h"
#include "app/LyricTextTab.h"
#include "app/MainMenu.h"
#include "app/PlayerPanel.h"
#include "app/ReadFaultText.h"
#include "core/TMidiFile.h"
#include "app/SongFactsPanel.h"
#include "app/Text.h"
#include "app/WordTableTab.h"
#include "app/WritingPanel.h"

#include <QAction>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>
#include <QTextEdit>
#include <QtTest/QTest>

namespace versilla::app::testing {
namespace {

// Builds the path of a numbered working copy in the data folder, so n = 3 gives
// "<data>/Sylo3.dbf"; the tests use it to check which working copies exist and what bytes they
// hold.
QString sylo(const QString& data, int n) {
    return QDir(data).filePath(QStringLiteral("Sylo%1.dbf").arg(n));
}

TEST_F(FlowTest, OpenShowsTheFactsFillsThePanesAndEnablesTheSongCommands) {
    auto window = startedWindow();
    // The open goes through the menu action here, while later tests call s1_oeffnenClick directly;
    // both are expected to reach the same chooser, which returns this path.
    files.openPath = corpusSong();
    window->MainMenu1->Oeffnen1->trigger();
    prompter.verify();
    ASSERT_TRUE(window->songOpen());

    SongFactsPanel& facts = *window->Panel1;
    EXPECT_EQ(facts.s1_format->text(), "1");
    EXPECT_EQ(facts.s1_spurname->text(), "Format 1: Kein Name möglich!");
    EXPECT_FALSE(facts.s1_spurname->isEnabled());
    // 60,000,000 µs per minute divided by 857142 µs per quarter gives 70.0 beats per minute, which
    // is shown as "70".
    EXPECT_EQ(facts.s1_tempo->text(), "70"); // 857142 µs per quarter
    EXPECT_EQ(facts.s1_taktart->text(), "3/4");
    // The duration is compared with the workspace's own text rather than a fixed string, and the
    // next check keeps an empty text on both sides from passing.
    EXPECT_EQ(facts.s1_dauer->text().toStdString(), window->workspace().facts().dauerText());
    EXPECT_FALSE(facts.s1_dauer->text().isEmpty());
    // The caption is the base title followed by ", Midifile: " and the path as it was chosen.
    EXPECT_EQ(window->windowTitle(), window->title + ", Midifile: " + QString::fromStdString(corpusSong()));
    EXPECT_EQ(window->PageControl1->currentIndex(), 0);
    EXPECT_EQ(window->workspace().list().rowCount(), kImportedRows);
    EXPECT_EQ(window->TabSheet2->wwDBGrid2->model()->rowCount(), kImportedRows);
    EXPECT_TRUE(QFile::exists(sylo(data(), 1)));
    // Working copy 1 starts as a byte-for-byte copy of the opened file.
    EXPECT_EQ(bytesOf(sylo(data(), 1)), bytesOf(QString::fromStdString(corpusSong())));

    // The panes show the first lyrics; the top pane begins with the first syllables.
    const QString top = window->TabSheet1->s1_oben->toPlainText();
    EXPECT_TRUE(top.startsWith("Leise flehen meine Lieder")) << top.toStdString();
    EXPECT_FALSE(window->TabSheet1->s1_unten->toPlainText().isEmpty());
    EXPECT_EQ(window->TabSheet1->s1_oben->textCursor().selectedText(), "");
    // The song's lyrics became the lyric text without a question.
    EXPECT_TRUE(window->TabSheet4->s4_text->toPlainText().startsWith("Le")) << window->TabSheet4->s4_text->toPlainText().toStdString();

    // Play, start time, tempo choice and save become usable once a song is open.
    for (QWidget* on : {static_cast<QWidget*>(window->Panel2->s1_abspielen), static_cast<QWidget*>(window->Panel2->s1_st),
                        static_cast<QWidget*>(facts.s1_tempoauswahl), static_cast<QWidget*>(facts.s1_speichern)})
        EXPECT_TRUE(on->isEnabled()) << on->objectName().toStdString();
    // Stop and continue stay off because nothing plays yet, and write and undo stay off because no
    // row has changed.
    for (QWidget* off : {static_cast<QWidget*>(window->Panel2->s1_stopp), static_cast<QWidget*>(window->Panel2->s1_weiter),
                         static_cast<QWidget*>(window->Panel9->s1_eintragen),
                         static_cast<QWidget*>(window->Panel9->s1_rueckgaengig)})
        EXPECT_FALSE(off->isEnabled()) << off->objectName().toStdString();
    EXPECT_TRUE(window->MainMenu1->Schliessen1->isEnabled());
    EXPECT_TRUE(window->MainMenu1->Speichern1->isEnabled());
    EXPECT_EQ(window->Panel9->s1_rueckgaengig->toolTip(), window->texts.undoHint1);
    // A start time of zero is shown in the h:mm:ss.mmm form.
    EXPECT_EQ(window->Panel2->s1_startzeit->text(), "0:00:00.000");
    // The information window is gone and the window usable again.
    EXPECT_TRUE(window->Panel10->isEnabled());
    EXPECT_TRUE(window->MainMenu1->isEnabled());
}

TEST_F(FlowTest, OpenIsOfferedTheLastChosenPathAndCancelChangesNothing) {
    auto window = openedWindow();
    // With no path set, the chooser behaves as cancelled.
    files.openPath.reset();
    window->s1_oeffnenClick();
    // Two offers are recorded: one from the open done by openedWindow, then this one, which must
    // hold the path chosen that first time.
    ASSERT_EQ(files.openPresets.size(), 2u);
    EXPECT_EQ(files.openPresets.back(), corpusSong());
    EXPECT_TRUE(window->songOpen());
    EXPECT_EQ(window->workspace().list().rowCount(), kImportedRows);
}

TEST_F(FlowTest, AFileThatCannotBeOpenedLeavesTheOpenSongAsItWas) {
    auto window = openedWindow();
    const QString caption = window->windowTitle();
    const QByteArray working = bytesOf(sylo(data(), 1));

    // Format 2 is refused with 1/19.
    QByteArray format2 = bytesOf(QString::fromStdString(writeSmallSong("zwei.mid")));
    // In a standard MIDI file, bytes 8 and 9 hold the header's format field, so setting byte 9
    // makes the file claim format 2.
    format2[9] = 2;
    const QString format2Path = QDir(data()).filePath("zwei.mid");
    QFile out(format2Path);
    ASSERT_TRUE(out.open(QIODevice::WriteOnly));
    out.write(format2);
    out.close();
    files.openPath = format2Path.toStdString();
    prompter.expect(MessageId{1, 19});
    window->s1_oeffnenClick();
    prompter.verify();

    // A file that vanished before it was read: the engine's text in an error box.
    files.openPath = QDir(data()).filePath("fehlt.mid").toStdString();
    window->s1_oeffnenClick();
    // The engine's failure goes to the error dialog, not to the numbered prompts.
    EXPECT_EQ(dialogs.engineErrors.size(), 1u);

    EXPECT_TRUE(window->songOpen());
    EXPECT_EQ(window->windowTitle(), caption);
    EXPECT_EQ(window->workspace().list().rowCount(), kImportedRows);
    // The refused opens must not touch working copy 1, so its bytes match the copy taken before
    // them.
    EXPECT_EQ(bytesOf(sylo(data(), 1)), working);
    EXPECT_EQ(window->Panel1->s1_tempo->text(), "70");
    EXPECT_TRUE(window->Panel10->isEnabled());
}

TEST_F(FlowTest, AFormatZeroSongNameIsEditableAndItsEditEnablesWriting) {
    auto window = startedWindow();
    files.openPath = writeSmallSong();
    window->s1_oeffnenClick();
    ASSERT_TRUE(window->songOpen());
    QLineEdit* name = window->Panel1->s1_spurname;
    // Unlike the format 1 corpus song, whose name field is disabled, the small song is format 0
    // and its name can be edited.
    EXPECT_TRUE(name->isEnabled());
    EXPECT_FALSE(name->isReadOnly());
    EXPECT_EQ(name->palette().color(QPalette::Base), QColor(Qt::white));
    EXPECT_FALSE(window->Panel9->s1_eintragen->isEnabled());

    // Typing "Neu" changes the song facts, and that is expected to count as a list change, which
    // turns writing on.
    QTest::keyClicks(name, "Neu");
    EXPECT_TRUE(window->listChanged());
    EXPECT_TRUE(window->Panel9->s1_eintragen->isEnabled());
    EXPECT_EQ(window->workspace().facts().songName, "Neu");
}

TEST_F(FlowTest, OpenWithoutMelodyNotesWarnsAndKeepsTheSongOpen) {
    // The setting is cleared before the window starts, so the startup already runs without melody
    // notes.
    setSetting("MELODIE", "");
    auto window = startedWindow();
    files.openPath = corpusSong();
    prompter.expect(MessageId{1, 20}); // the melody notes are missing; the song has no refused rows
    window->s1_oeffnenClick();
    prompter.verify();
    EXPECT_TRUE(window->songOpen());
    EXPECT_EQ(window->workspace().list().rowCount(), kImportedRows);
}

TEST_F(FlowTest, ADamagedSongIsSaidToBeDamagedBeforeAnythingElse) {
    // The small song with its only track cut by the end of the file, halfway
    // through: the melody channel holds notes before the cut.
    QByteArray song = bytesOf(QString::fromStdString(writeSmallSong()));
    // Removing the last 12 bytes leaves the track chunk promising more data than the file holds.
    song.chop(12);
    const QString path = QDir(data()).filePath("truncated_last_chunk.mid");
    QFile out(path);
    ASSERT_TRUE(out.open(QIODevice::WriteOnly));
    out.write(song);
    out.close();
    auto window = startedWindow();
    files.openPath = path.toStdString();
    // 1/100 is the only prompt expected, so no other message may come before it.
    prompter.expect(MessageId{1, 100});
    window->s1_oeffnenClick();
    prompter.verify();
    EXPECT_TRUE(window->songOpen());
    // The damaged song still opens with its one track, keeping the events read before the cut.
    ASSERT_EQ(window->workspace().song().TrackCount(), 1);
    EXPECT_GT(window->workspace().song().GetTrack(0)->EventCount(), 0);
}

TEST_F(FlowTest, FaultLinesNameTrackPlaceAndWhatWasKeptInBothLanguages) {
    Localizer localizer(data());
    // Each fault gives kind, track index, byte position and the count of events read, and then a
    // value that the texts below show as the missing byte count for a cut chunk and as the stray
    // data byte for a missing status.
    const core::ReadFaults faults = {{core::ReadFaultKind::ChunkCutShort, 1, 1234, 45, 200},
                                     {core::ReadFaultKind::MissingStatus, 2, 99, 0, 0x3C}};
    // Track indexes print one higher (1 becomes "Spur 2"), and each fault becomes one line that
    // starts with a newline.
    EXPECT_EQ(readFaultLines(localizer, faults),
              "\nSpur 2 (ab Byte 1234): Die Datei endet 200 Bytes vor dem Ende der Spur. 45 Ereignisse wurden "
              "gelesen, der Rest der Spur fehlt."
              "\nSpur 3 (Byte 99): Datenbyte 0x3C ohne Statusbyte. Die 0 Ereignisse davor wurden gelesen, der Rest "
              "der Spur fehlt.");
    // Language 1 gives the English texts.
    localizer.setLanguage(1);
    const std::string english = readFaultLines(localizer, {faults[0]});
    EXPECT_EQ(english, "\nTrack 2 (from byte 1234): the file ends 200 bytes before the end of the track. 45 events "
                       "were read; the rest of the track is missing.");
    // No faults give an empty string, with no newline either.
    EXPECT_EQ(readFaultLines(localizer, {}), "");
}

TEST_F(FlowTest, AnEditedRowEnablesWritingAndWritingRotatesTheWorkingCopies) {
    auto window = openedWindow();
    lyrics::AssignmentList& list = window->workspace().list();
    ASSERT_TRUE(list.setCurrentPosition(0));
    ASSERT_TRUE(list.setText("Lei\xA4"));
    // post must return an empty optional; the test treats a value as a failed post.
    ASSERT_FALSE(list.post().has_value());
    EXPECT_TRUE(window->listChanged());
    EXPECT_TRUE(window->Panel9->s1_eintragen->isEnabled());
    EXPECT_TRUE(window->Panel9->s1_rueckgaengig->isEnabled());

    // Clicking write stores the changed rows into the song, which clears the list change but
    // leaves the song unsaved.
    window->Panel9->s1_eintragen->click();
    EXPECT_FALSE(window->listChanged());
    EXPECT_TRUE(window->songUnsaved());
    EXPECT_FALSE(window->Panel9->s1_eintragen->isEnabled());
    EXPECT_FALSE(window->Panel9->s1_rueckgaengig->isEnabled());
    // After a writing, undo shows its second hint.
    EXPECT_EQ(window->Panel9->s1_rueckgaengig->toolTip(), window->texts.undoHint2);
    EXPECT_TRUE(QFile::exists(sylo(data(), 1)));
    // Writing rotates the copies: Sylo3 now holds the bytes from before the write, Sylo2 does not
    // exist, and Sylo1 stays the current copy.
    EXPECT_TRUE(QFile::exists(sylo(data(), 3)));
    EXPECT_FALSE(QFile::exists(sylo(data(), 2)));
    EXPECT_EQ(bytesOf(sylo(data(), 3)), bytesOf(QString::fromStdString(corpusSong())));
    EXPECT_EQ(list.row(0).text, "Lei\xA4");
    // The top pane is rebuilt from the written rows, so the new row text appears at its start.
    EXPECT_TRUE(window->TabSheet1->s1_oben->toPlainText().startsWith("Leiise flehen")); // "Lei" + "i" + "se "
}

TEST_F(FlowTest, UndoAsksWhetherLyricsWereWrittenAndRestoresTheRows) {
    auto window = openedWindow();
    lyrics::AssignmentList& list = window->workspace().list();
    const std::string first = list.row(0).text;
    ASSERT_TRUE(list.setCurrentPosition(0));
    ASSERT_TRUE(list.setText("anders"));
    ASSERT_FALSE(list.post().has_value());

    // With No, the question changes nothing: the edit stays and undo stays enabled.
    prompter.expect(MessageId{1, 49}, Answer::No);
    window->Panel9->s1_rueckgaengig->click();
    prompter.verify();
    EXPECT_EQ(list.row(0).text, "anders");
    EXPECT_TRUE(window->Panel9->s1_rueckgaengig->isEnabled());

    // With Yes, the rows return to the text they had before the edit, both buttons turn off, and
    // play is enabled again.
    prompter.expect(MessageId{1, 49}, Answer::Yes);
    window->Panel9->s1_rueckgaengig->click();
    prompter.verify();
    EXPECT_EQ(list.row(0).text, first);
    EXPECT_FALSE(window->listChanged());
    EXPECT_FALSE(window->Panel9->s1_rueckgaengig->isEnabled());
    EXPECT_FALSE(window->Panel9->s1_eintragen->isEnabled());
    EXPECT_TRUE(window->Panel2->s1_abspielen->isEnabled());

    // After a writing the question is 1/50.
    ASSERT_TRUE(list.setText("wieder"));
    ASSERT_FALSE(list.post().has_value());
    // This writing makes "wieder" the written text, so the next undo goes back to it and not to
    // the imported text.
    window->s1_eintragenClick();
    ASSERT_TRUE(list.setCurrentPosition(0));
    ASSERT_TRUE(list.setText("noch einmal"));
    ASSERT_FALSE(list.post().has_value());
    // After a writing, the question is 1/50 instead of 1/49.
    prompter.expect(MessageId{1, 50}, Answer::Yes);
    window->s5_rueckgaengigClick();
    prompter.verify();
    EXPECT_EQ(list.row(0).text, "wieder");

    // On the lyric text tab nothing plays, also after an undo.
    ASSERT_TRUE(window->PageControl1->userSwitch(2));
    ASSERT_TRUE(list.setCurrentPosition(0));
    ASSERT_TRUE(list.setText("dort"));
    ASSERT_FALSE(list.post().has_value());
    prompter.expect(MessageId{1, 49}, Answer::Yes); // the undo cleared the lyrics-written mark
    window->s5_rueckgaengigClick();
    prompter.verify();
    EXPECT_FALSE(window->Panel2->s1_abspielen->isEnabled());
    // Only play depends on the tab here; the start time button stays usable.
    EXPECT_TRUE(window->Panel2->s1_st->isEnabled());
}

TEST_F(FlowTest, CloseAsksBothQuestionsAndEmptiesTheWindow) {
    auto window = openedWindow();
    lyrics::AssignmentList& list = window->workspace().list();
    ASSERT_TRUE(list.setCurrentPosition(0));
    ASSERT_TRUE(list.setText("x"));
    ASSERT_FALSE(list.post().has_value());
    window->s1_eintragenClick();
    ASSERT_TRUE(list.setText("y"));
    ASSERT_FALSE(list.post().has_value());
    ASSERT_TRUE(window->listChanged());
    ASSERT_TRUE(window->songUnsaved());

    // The expectations are chained in order: 1/54 and then 1/55, and the No to the second question
    // leaves the song, its rows and its facts as they were.
    prompter.expect(MessageId{1, 54}, Answer::Yes).expect(MessageId{1, 55}, Answer::No);
    window->MainMenu1->Schliessen1->trigger();
    prompter.verify();
    EXPECT_TRUE(window->songOpen());
    EXPECT_EQ(list.rowCount(), kImportedRows);
    EXPECT_EQ(window->Panel1->s1_tempo->text(), "70");

    prompter.expect(MessageId{1, 54}, Answer::Yes).expect(MessageId{1, 55}, Answer::Yes);
    window->MainMenu1->Schliessen1->trigger();
    prompter.verify();
    EXPECT_FALSE(window->songOpen());
    EXPECT_EQ(list.rowCount(), 0);
    // Closing puts the tempo field back to 60, not to an empty text like the other fields.
    EXPECT_EQ(window->Panel1->s1_tempo->text(), "60");
    for (QLineEdit* field : {window->Panel1->s1_spurname, window->Panel1->s1_taktart, window->Panel1->s1_dauer,
                             window->Panel1->s1_format, window->Panel2->s1_startzeit, window->Panel2->s1_aktzeit})
        EXPECT_TRUE(field->text().isEmpty()) << field->objectName().toStdString();
    EXPECT_TRUE(window->TabSheet1->s1_oben->toPlainText().isEmpty());
    EXPECT_FALSE(window->Panel1->s1_speichern->isEnabled());
    EXPECT_FALSE(window->Panel2->s1_abspielen->isEnabled());
    EXPECT_FALSE(window->MainMenu1->Schliessen1->isEnabled());
    EXPECT_FALSE(window->MainMenu1->Speichern1->isEnabled());
    EXPECT_EQ(window->windowTitle(), window->title);
    // Closing deletes the working copies, both the current one and the one kept before the
    // writing.
    EXPECT_FALSE(QFile::exists(sylo(data(), 1)));
    EXPECT_FALSE(QFile::exists(sylo(data(), 3)));
}

TEST_F(FlowTest, SaveWritesTheWorkingCopyUnderTheChosenName) {
    auto window = openedWindow();
    const QString target = QDir(data()).filePath("gespeichert");
    files.savePath = target.toStdString();
    window->Panel1->s1_speichern->click();
    ASSERT_EQ(files.saveCalls, 1);
    // The proposed name is copyText followed by the opened file's name, offered in the folder the
    // song came from.
    EXPECT_EQ(files.saveProposed, window->texts.copyText.toStdString() + "Schubert_Standchen.mid");
    EXPECT_EQ(files.saveFolder, std::string(VERSILLA_CORPUS_DIR) + "/real/dmidiplayer");
    // The chosen name has no extension, so ".mid" is appended, and the caption then shows the new
    // path.
    const QString saved = target + ".mid";
    EXPECT_EQ(bytesOf(saved), bytesOf(sylo(data(), 1)));
    EXPECT_FALSE(bytesOf(saved).isEmpty());
    EXPECT_EQ(window->windowTitle(), window->title + ", Midifile: " + saved);

    // Again onto the same name: 1/60, No keeps the file.
    prompter.expect(MessageId{1, 60}, Answer::No);
    files.savePath = saved.toStdString();
    window->MainMenu1->Speichern1->trigger();
    prompter.verify();
}

TEST_F(FlowTest, SavingAChangedListWritesItFirst) {
    auto window = openedWindow();
    lyrics::AssignmentList& list = window->workspace().list();
    ASSERT_TRUE(list.setCurrentPosition(0));
    ASSERT_TRUE(list.setText("Lei\xA4"));
    ASSERT_FALSE(list.post().has_value());
    files.savePath = QDir(data()).filePath("mit_text.mid").toStdString();
    // A list with unwritten changes triggers 1/57 first, and Yes writes the rows before saving.
    prompter.expect(MessageId{1, 57}, Answer::Yes);
    window->Speichern1Click();
    prompter.verify();
    EXPECT_FALSE(window->listChanged());
    // The save after the writing also clears the unsaved mark, and undo shows its second hint as
    // after any writing.
    EXPECT_FALSE(window->songUnsaved());
    EXPECT_FALSE(window->Panel9->s1_eintragen->isEnabled());
    EXPECT_EQ(window->Panel9->s1_rueckgaengig->toolTip(), window->texts.undoHint2);
    EXPECT_TRUE(window->TabSheet1->s1_oben->toPlainText().startsWith("Leiise"));
    // The saved file equals working copy 1, and copy 1 differs from the corpus song, so the edit
    // reached the saved file.
    EXPECT_EQ(bytesOf(QString::fromStdString(*files.savePath)), bytesOf(sylo(data(), 1)));
    EXPECT_NE(bytesOf(sylo(data(), 1)), bytesOf(QString::fromStdString(corpusSong())));
}

TEST_F(FlowTest, ALanguageChangeClosesTheSongFirst) {
    auto window = openedWindow();
    // The language dialog answers 1, and the song must be closed as part of the change.
    dialogs.language = 1;
    window->MainMenu1->SpracheEinstellen1->trigger();
    EXPECT_FALSE(window->songOpen());
    EXPECT_EQ(window->windowTitle(), window->title);
    EXPECT_EQ(window->Panel1->s1_tempo->text(), "60");
}

TEST_F(FlowTest, SaveWithoutASongShowsItsNotice) {
    auto window = startedWindow();
    // Without a song, save only shows 1/56 and never reaches the file chooser.
    prompter.expect(MessageId{1, 56});
    window->Panel1->s1_speichern->click();
    EXPECT_EQ(files.saveCalls, 0);
}

TEST_F(FlowTest, StartTimeFromTheDialogIsShown) {
    auto window = openedWindow();
    // 90000 ms is 90 s, that is 1 minute 30 seconds, shown as "0:01:30.000".
    dialogs.startTime = 90000;
    window->Panel2->s1_st->click();
    // The dialog receives the current start time, 0 at first, and the song length from the
    // workspace facts.
    EXPECT_EQ(dialogs.startTimeCurrent, 0);
    EXPECT_EQ(dialogs.songLength, window->workspace().facts().songLengthMs);
    EXPECT_EQ(window->workspace().startTimeMs(), 90000);
    EXPECT_EQ(window->Panel2->s1_startzeit->text(), "0:01:30.000");

    // With no answer the dialog counts as cancelled; it still receives 90000 as the current value,
    // and the start time stays unchanged.
    dialogs.startTime.reset();
    window->Panel2->s1_st->click();
    EXPECT_EQ(dialogs.startTimeCurrent, 90000);
    EXPECT_EQ(window->workspace().startTimeMs(), 90000);
}

} // namespace
} // namespace versilla::app::testing
