// "Datei → Audio exportieren": the song as the editor holds it rendered to a
// file, the lyrics beside it, cancelling, and the status line.
#include "ShellFixture.h"

#include "app/MainMenu.h"
#include "song/Workspace.h"

#include <QAction>
#include <QFile>
#include <QStatusBar>

#include <sndfile.h>

#include <filesystem>

namespace versilla::app::testing {
namespace {

/// Length in seconds of the audio file at `path`; -1 when it cannot be read.
double secondsOf(const QString& path) {
    SF_INFO info{};
    SNDFILE* sf = sf_open(path.toStdString().c_str(), SFM_READ, &info);
    if (!sf) return -1.0;
    sf_close(sf);
    return static_cast<double>(info.frames) / info.samplerate;
}

const char* const kKar = VERSILLA_CORPUS_DIR "/real/dmidiplayer/twinkle.kar";

TEST_F(ShellTest, AudioExportWithoutASongIsRefused) {
    auto window = startedWindow();
    prompter.expect(MessageId{1, 200});
    window->MainMenu1->AudioExportieren1->trigger();
    EXPECT_EQ(dialogs.progressRuns, 0);
    window->close();
}

// A song with lyrics: rendered as long as the song and its tail, its LRC
// beside it, the status line naming the file.
TEST_F(ShellTest, AudioExportWritesTheFileAndTheLyricsBesideIt) {
    auto window = startedWindow();
    prompter.expect(MessageId{1, 20}); // no melody channel chosen yet
    window->openSongFile(kKar);
    ASSERT_TRUE(window->workspace().flags().songOpen);
    const double songSeconds = window->workspace().facts().songLengthMs / 1000.0;

    const QString name = data() + QStringLiteral("/twinkle.wav");
    dialogs.audioChoice = DialogRunner::AudioExportChoice{name, true};
    window->MainMenu1->AudioExportieren1->trigger();
    EXPECT_TRUE(dialogs.audioProposed.endsWith(QStringLiteral("/twinkle.ogg"))) << dialogs.audioProposed.toStdString();
    EXPECT_TRUE(dialogs.audioLrcPossible);
    EXPECT_EQ(dialogs.progressRuns, 1);
    EXPECT_DOUBLE_EQ(dialogs.lastProgress, 1.0);
    const double seconds = secondsOf(name);
    EXPECT_GE(seconds, songSeconds);
    EXPECT_LE(seconds, songSeconds + 3.01);
    QFile lrc(data() + QStringLiteral("/twinkle.lrc"));
    ASSERT_TRUE(lrc.open(QIODevice::ReadOnly));
    EXPECT_TRUE(lrc.readAll().startsWith("[ti:Twinkle, Twinkle, Little Star]"));
    EXPECT_TRUE(window->statusBar()->currentMessage().contains(name)) << window->statusBar()->currentMessage().toStdString();
    window->close();
}

// The song is rendered at the tempo it has in the editor: after the tempo is
// halved the notes last twice as long, so the audio is 2 s longer (give or
// take the piano's release after longer notes). A song without lyrics offers
// no LRC.
TEST_F(ShellTest, AudioExportRendersTheCurrentTempo) {
    auto window = startedWindow();
    prompter.expect(MessageId{1, 20});
    window->openSongFile(writeSmallSong()); // four quarters at 120 BPM: 2 s
    ASSERT_TRUE(window->workspace().flags().songOpen);
    const QString atOpening = data() + QStringLiteral("/klein-120.wav");
    dialogs.audioChoice = DialogRunner::AudioExportChoice{atOpening, true};
    window->MainMenu1->AudioExportieren1->trigger();
    EXPECT_FALSE(dialogs.audioLrcPossible);
    EXPECT_FALSE(QFile::exists(data() + QStringLiteral("/klein-120.lrc")));

    dialogs.tempo = 60;
    window->s1_tempoauswahlClick();
    ASSERT_EQ(window->workspace().facts().shownBpm, 60);
    const QString halved = data() + QStringLiteral("/klein-60.flac");
    dialogs.audioChoice = DialogRunner::AudioExportChoice{halved, false};
    window->MainMenu1->AudioExportieren1->trigger();
    EXPECT_NEAR(secondsOf(halved) - secondsOf(atOpening), 2.0, 0.3);
    prompter.expect(MessageId{1, 53}, Answer::Yes); // the re-timed song is not saved
    window->close();
}

TEST_F(ShellTest, ACancelledAudioExportLeavesNoFile) {
    auto window = startedWindow();
    prompter.expect(MessageId{1, 20}); // no melody channel chosen yet
    window->openSongFile(kKar);
    ASSERT_TRUE(window->workspace().flags().songOpen);
    const QString name = data() + QStringLiteral("/cancelled.ogg");
    dialogs.audioChoice = DialogRunner::AudioExportChoice{name, true};
    dialogs.cancelAudio = true;
    const auto before = std::distance(std::filesystem::directory_iterator(folder()), {});
    window->MainMenu1->AudioExportieren1->trigger();
    EXPECT_EQ(dialogs.progressRuns, 1);
    EXPECT_FALSE(QFile::exists(name));
    EXPECT_FALSE(QFile::exists(data() + QStringLiteral("/cancelled.lrc")));
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(folder()), {}), before);
    EXPECT_EQ(window->statusBar()->currentMessage(), window->localizer().message(1, 205).text);
    window->close();
}

} // namespace
} // namespace versilla::app::testing
