// The main window's audio export: the song rendered through the built-in
// synthesizer to an audio file, with its timed lyrics beside it on request.
#include "app/TForm1.h"

#include "app/DialogRunner.h"
#include "core/Prompter.h"
#include "render/AudioRender.h"
#include "song/SongWriter.h"
#include "song/Workspace.h"

#include <QDir>
#include <QFileInfo>
#include <QStatusBar>

namespace versilla::app {

namespace {

/// The rate the editor renders at: the one every player takes.
constexpr int kEditorSampleRate = 44100;
/// How long the status line names the written file.
constexpr int kStatusMs = 15000;

// Rounds a length in seconds to the nearest whole second and writes it as minutes and two-digit
// seconds: 125.6 becomes 126, shown as "2:06"; 59.4 becomes "0:59".
QString minutesAndSeconds(double seconds) {
    const int s = static_cast<int>(seconds + 0.5);
    return QStringLiteral("%1:%2").arg(s / 60).arg(s % 60, 2, 10, QLatin1Char('0'));
}

} // namespace

// Refuses when no song is open, then asks for the file name and the LRC choice. It schedules the
// song at the editor's rate and renders it on a worker behind a progress dialog. The status line
// reports the result; only a failed render or a failed LRC write shows a box.
void TForm1::AudioExportieren1Click() {
    // Only the caption of message 1/200 is used here, as the title of the name dialog and of the
    // progress dialog.
    const Localizer::Message noSong = m_localizer.message(1, 200);
    if (!m_workspace || !songOpen()) {
        showRefusal(*m_prompter, Refusal{MessageId{1, 200}, {}, {}, PromptIcon::Information});
        return;
    }
    // The proposed name sits beside the song with ".ogg": "/x/Song.mid" gives "/x/Song.ogg".
    // completeBaseName keeps inner dots, so "a.b.mid" gives "a.b.ogg".
    const QFileInfo song(QString::fromStdString(m_workspace->facts().path));
    const QString proposed = song.dir().filePath(song.completeBaseName() + QStringLiteral(".ogg"));
    // The LRC option is offered only when the assignment list has rows, and the check below asks
    // for it again.
    const bool haveLyrics = m_workspace->list().rowCount() > 0;
    const std::optional<DialogRunner::AudioExportChoice> choice = m_dialogs->chooseAudioExportName(
        this, noSong.caption, proposed, m_localizer.message(1, 203).text, haveLyrics);
    if (!choice) return;

    // A copy of what is to sound, taken here: the worker never touches the song.
    const render::RenderSchedule schedule =
        render::scheduleSong(m_workspace->song(), m_workspace->tempoList(), kEditorSampleRate);
    // Only the sample rate is set; every other render setting keeps its default.
    render::RenderSettings settings;
    settings.sampleRate = kEditorSampleRate;
    const std::string out = choice->name.toStdString();
    render::RenderResult result;
    // The progress callback and the cancel flag go straight to renderToFile. The lambda fills
    // result by reference, and the switch below reads it.
    m_dialogs->runWithProgress(this, noSong.caption, m_localizer.message(1, 202).text,
                               [&](const std::function<void(double)>& progress, std::atomic<bool>& cancel) {
                                   result = render::renderToFile(schedule, out, settings, progress, &cancel);
                               });
    switch (result.status) {
    // A cancelled render gets only a status line, with no box.
    case render::RenderStatus::Cancelled:
        statusBar()->showMessage(m_localizer.message(1, 205).text, kStatusMs);
        return;
    case render::RenderStatus::Failed:
        // The engine's error text follows the message after a space.
        showRefusal(*m_prompter, Refusal{MessageId{1, 201}, " " + result.error, {}, PromptIcon::Error});
        return;
    case render::RenderStatus::Done: break;
    }
    const QString length = minutesAndSeconds(result.seconds);
    // The LRC is written only when it was chosen and the list has rows. It goes into the audio
    // file's folder under the same base name with ".lrc".
    if (choice->lrc && haveLyrics) {
        const QString lrcName = QFileInfo(choice->name).dir().filePath(QFileInfo(choice->name).completeBaseName() +
                                                                        QStringLiteral(".lrc"));
        if (const song::SongStatus status = song::writeFileAtomically(lrcName.toStdString(), m_workspace->lrc());
            !status) {
            // The audio file is already on disk at this point. So after the box, the status line
            // still names it and its length with 1/204.
            showRefusal(*m_prompter, Refusal{MessageId{1, 201}, " " + status.message(), {}, PromptIcon::Error});
            statusBar()->showMessage(m_localizer.message(1, 204).text.arg(choice->name, length), kStatusMs);
            return;
        }
        // Message 1/206 names the audio file, its length and the LRC file.
        statusBar()->showMessage(m_localizer.message(1, 206).text.arg(choice->name, length, lrcName), kStatusMs);
        return;
    }
    statusBar()->showMessage(m_localizer.message(1, 204).text.arg(choice->name, length), kStatusMs);
}

} // namespace versilla::app
