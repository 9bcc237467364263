// Songs from the desktop: opened when handed over, dropped onto the window or
// picked from the recent songs; the title names the file as it is on disk.
#include "FlowFixture.h"

#include "app/InstanceGuard.h"
#include "app/KaraokeTab.h"
#include "app/LyricTextTab.h"
#include "app/MainMenu.h"
#include "app/SongHandoff.h"

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QDropEvent>
#include <QFile>
#include <QMenu>
#include <QMimeData>
#include <QSettings>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTextEdit>
#include <QUrl>
#include <QtTest/QTest>

#include <atomic>
#include <thread>

namespace versilla::app::testing {
namespace {

// Fixture for songs arriving from outside the window; it combines a window past its first
// activation, song copies in a temporary folder owned by the fixture, and a helper that imitates a
// file manager's drag and drop.
class DesktopFilesTest : public FlowTest {
protected:
    // Runs the first activation before returning, so openFromDesktop acts at once instead of being
    // held back until activation, as AHandedSongWaitsForTheFirstActivation shows.
    std::unique_ptr<TForm1> activeWindow() {
        auto window = startedWindow();
        EXPECT_TRUE(window->firstActivation());
        return window;
    }
    /// A copy of the corpus song under `name` in a folder of the test.
    QString songCopy(const QString& name) {
        const QString path = QDir(m_songs.path()).filePath(name);
        // QFile::copy refuses to overwrite an existing file, so any earlier copy under the same
        // name is removed first.
        QFile::remove(path);
        // EXPECT rather than ASSERT so the path is still returned when the copy fails; the
        // caller's checks then report the missing song.
        EXPECT_TRUE(QFile::copy(QString::fromStdString(corpusSong()), path));
        return path;
    }
    /// Drops `path` onto `target` as a file manager does.
    static bool drop(QWidget* target, const QString& path) {
        // The mime data lives on the stack; both events point at it only while sendEvent runs.
        QMimeData data;
        data.setUrls({QUrl::fromLocalFile(path)});
        const QPoint at = target->rect().center();
        // A widget takes a drop only after it accepted the drag enter, so the enter event goes
        // first and a refusal there ends the drop with false, as the text on tab 1 does.
        QDragEnterEvent enter(at, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(target, &enter);
        if (!enter.isAccepted())
            return false;
        QDropEvent dropped(QPointF(at), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(target, &dropped);
        // Lets queued work from the drop run before the caller looks; callers still poll with QTRY
        // where the open itself may be queued.
        QCoreApplication::processEvents();
        return dropped.isAccepted();
    }
    // Removed with its contents when the fixture is destroyed, so every case starts with an empty
    // folder.
    QTemporaryDir m_songs;
};

TEST_F(DesktopFilesTest, AHandedSongOpensAndTheTitleNamesTheFileOnDisk) {
    // A .kar name holding lyric events: saving would propose "….kar.mid", but
    // the window names the file that was opened.
    const struct { const char* name; } cases[] = {{"Song.mid"}, {"Lied.kar"}, {"Ständchen.MIDI"}};
    auto window = activeWindow();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const QString path = songCopy(QString::fromUtf8(c.name));
        window->openFromDesktop(path);
        prompter.verify();
        ASSERT_TRUE(window->songOpen());
        EXPECT_EQ(window->windowTitle(), window->title + ", Midifile: " + path);
        // A freshly opened song becomes entry 0 of the recent songs.
        EXPECT_EQ(window->recentSongs().value(0), path);
        // The next open asks nothing: the list is unchanged.
    }
    // All three opens went through openFromDesktop, so no open dialog may have been preset.
    EXPECT_EQ(files.openPresets.size(), 0u) << "no file dialog is shown";
}

// One song is opened first; then a text file and a path that does not exist are handed over. Each
// must raise message {1, 220} with the file name in its appended text, and the title must still
// name the first song.
TEST_F(DesktopFilesTest, ANameThatIsNoSongOrNoFileIsRefusedAndTheOpenSongStays) {
    auto window = activeWindow();
    const QString song = songCopy(QStringLiteral("Song.mid"));
    window->openFromDesktop(song);
    ASSERT_TRUE(window->songOpen());
    const QString text = QDir(m_songs.path()).filePath(QStringLiteral("words.txt"));
    // Creates an empty file; the temporary QFile closes it when the statement ends.
    QFile(text).open(QIODevice::WriteOnly);
    for (const QString& path : {text, QDir(m_songs.path()).filePath(QStringLiteral("gone.mid"))}) {
        prompter.expect(MessageId{1, 220});
        window->openFromDesktop(path);
        prompter.verify();
        ASSERT_FALSE(prompter.asked().empty());
        EXPECT_NE(prompter.asked().back().appendText.find(QFileInfo(path).fileName().toStdString()),
                  std::string::npos);
        EXPECT_EQ(window->windowTitle(), window->title + ", Midifile: " + song);
    }
}

TEST_F(DesktopFilesTest, AHandedSongAsksAboutUnwrittenLyricsFirst) {
    auto window = activeWindow();
    window->openFromDesktop(songCopy(QStringLiteral("First.mid")));
    ASSERT_TRUE(window->songOpen());
    // Setting listChanged by hand marks the list as holding unwritten edits, so the next open must
    // ask message {1, 17} first.
    window->workspace().list().marks().listChanged = true;
    const QString second = songCopy(QStringLiteral("Second.mid"));
    prompter.expect(MessageId{1, 17}, Answer::No);
    window->openFromDesktop(second);
    prompter.verify();
    // Answering No keeps First.mid open.
    EXPECT_TRUE(window->windowTitle().endsWith("First.mid"));
}

TEST_F(DesktopFilesTest, AHandedSongWaitsForTheFirstActivation) {
    auto window = startedWindow();
    // Before the first activation a handed song is held back and not opened.
    ASSERT_TRUE(window->firstActivationPending());
    window->openFromDesktop(songCopy(QStringLiteral("Early.mid")));
    EXPECT_FALSE(window->songOpen());
    ASSERT_TRUE(window->firstActivation());
    // QTRY polls, processing events, for up to 5000 ms, so the held-back open may run queued after
    // activation.
    QTRY_VERIFY_WITH_TIMEOUT(window->songOpen(), 5000);
    EXPECT_TRUE(window->windowTitle().endsWith("Early.mid"));
}

// Worked example: after the loop opened is s9…s0, newest first. Reopening opened.at(3) (s6) and
// keeping eight gives s6, s9, s8, s7, s5, s4, s3, s2.
TEST_F(DesktopFilesTest, RecentSongsKeepTheLastEightNewestFirstAndOpenFromTheMenu) {
    auto window = activeWindow();
    QStringList opened;
    for (int i = 0; i < 10; ++i) {
        opened.prepend(songCopy(QStringLiteral("s%1.mid").arg(i)));
        window->openFromDesktop(opened.front());
    }
    window->openFromDesktop(opened.at(3)); // again: moves to the front, no duplicate
    QStringList expected = opened.mid(0, 8);
    expected.removeAll(opened.at(3));
    expected.prepend(opened.at(3));
    EXPECT_EQ(window->recentSongs(), expected);

    QMenu* recent = window->MainMenu1->ZuletztGeoeffnet1;
    EXPECT_TRUE(recent->menuAction()->isEnabled());
    // ZuletztLied3 is the third entry, so its tooltip shows expected.at(2) (s8 above) with native
    // separators.
    QAction* third = recent->findChild<QAction*>(QStringLiteral("ZuletztLied3"));
    ASSERT_NE(third, nullptr);
    EXPECT_EQ(third->toolTip(), QDir::toNativeSeparators(expected.at(2)));
    // Opening s8 from the menu moves it to the front of the list, which is why the settings file
    // is expected to hold it at index 0.
    third->trigger();
    EXPECT_TRUE(window->windowTitle().endsWith(QFileInfo(expected.at(2)).fileName()));

    // Kept in the data folder for the next run; "Liste leeren" empties it.
    auto again = std::make_unique<QSettings>(window->desktopSettingsPath(), QSettings::IniFormat);
    EXPECT_EQ(again->value("recent/songs").toStringList().value(0), expected.at(2));
    // The clear action empties the list and disables the whole submenu.
    recent->findChild<QAction*>(QStringLiteral("ZuletztLeeren1"))->trigger();
    EXPECT_TRUE(window->recentSongs().isEmpty());
    EXPECT_FALSE(recent->menuAction()->isEnabled());
}

// The recent-songs submenu must not shift the indexed items of menu 0: open, close and save stay
// at positions 0, 1 and 2.
TEST_F(DesktopFilesTest, TheRecentSongsItemLeavesTheNumberedItemsAsTheyWere) {
    auto window = activeWindow();
    EXPECT_EQ(window->MainMenu1->item(0, 0), window->MainMenu1->Oeffnen1);
    EXPECT_EQ(window->MainMenu1->item(0, 1), window->MainMenu1->Schliessen1);
    EXPECT_EQ(window->MainMenu1->item(0, 2), window->MainMenu1->Speichern1);
    // Captions are compared with their & mnemonic markers.
    EXPECT_EQ(window->MainMenu1->Schliessen1->text(), "S&chließen");
    EXPECT_EQ(window->MainMenu1->ZuletztGeoeffnet1->title(), "Zuletzt &geöffnet");
}

TEST_F(DesktopFilesTest, ASongDroppedOntoTheWindowOpensATextOnTabThreeLoads) {
    auto window = activeWindow();
    window->show();
    const QString song = songCopy(QStringLiteral("Dropped.kar"));
    // A .kar dropped onto the karaoke page is accepted as a song.
    EXPECT_TRUE(drop(window->TabSheet1, song));
    QTRY_VERIFY_WITH_TIMEOUT(window->songOpen(), 5000);
    EXPECT_TRUE(window->windowTitle().endsWith("Dropped.kar"));

    const QString text = QDir(m_songs.path()).filePath(QStringLiteral("words.txt"));
    {
        QFile out(text);
        ASSERT_TRUE(out.open(QIODevice::WriteOnly));
        out.write("Ein Lied\r\nzwei Zeilen\r\n");
    }
    // Not on tab 1: a text is no song.
    EXPECT_FALSE(drop(window->TabSheet1, text));
    // Index 2 is the third page; TabSheet4's text field receives the drop through its viewport,
    // the way a QTextEdit takes drags.
    window->PageControl1->setCurrentIndex(2);
    EXPECT_TRUE(drop(window->TabSheet4->s4_text->viewport(), text));
    // The file was written with CRLF line ends; the field must show single newlines.
    QTRY_COMPARE_WITH_TIMEOUT(window->TabSheet4->s4_text->toPlainText(), QString("Ein Lied\nzwei Zeilen\n"),
                              5000);
}

// Two guards on one folder: the first holds the instance and the second does not. The running
// instance listens on its socket path and the second one hands over two paths, one with spaces and
// umlauts.
TEST(SongHandoff, FilesSentByASecondStartArriveAtTheRunningOne) {
    QTemporaryDir folder;
    InstanceGuard first(folder.path());
    ASSERT_TRUE(first.acquired());
    InstanceGuard second(folder.path());
    EXPECT_FALSE(second.acquired());

    SongHandoff receiver;
    ASSERT_TRUE(receiver.listen(first.socketPath()));
    QSignalSpy received(&receiver, &SongHandoff::filesReceived);
    const QStringList files{QStringLiteral("/songs/Lied.kar"),
                            QStringLiteral("/songs/Ständchen mit Leerzeichen.mid")};
    // Starts at -1 so a sender that never ran is told apart from one that reported 0.
    std::atomic<int> sent{-1};
    // send runs on its own thread so the main thread stays free for QTRY's event processing, which
    // the receiver needs to take the connection and emit filesReceived.
    std::thread sender([&] { sent = SongHandoff::send(second.socketPath(), files) ? 1 : 0; });
    QTRY_COMPARE_WITH_TIMEOUT(received.count(), 1, 5000);
    // Joined before sent is read, so the thread's result is final.
    sender.join();
    EXPECT_EQ(sent, 1);
    // The first signal's only argument must be the whole list, unchanged and in order.
    EXPECT_EQ(received.at(0).at(0).toStringList(), files);
}

TEST(SongHandoff, NobodyListeningIsReportedAsNotHandedOver) {
    QTemporaryDir folder;
    // Nothing listens on a socket path in a new empty folder, so send must return false.
    EXPECT_FALSE(SongHandoff::send(QDir(folder.path()).filePath("Versilla.socket"), {"/a.mid"}, 300));
}

} // namespace
} // namespace versilla::app::testing
