// Files from the desktop: songs named on the command line or handed over by a
// later start, songs and lyric texts dropped onto the window, and the list of
// recently opened songs in the "Datei" menu.
#include "app/TForm1.h"

#include "app/LyricTextTab.h"
#include "app/MainMenu.h"
#include "app/Text.h"
#include "core/Prompter.h"

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFileInfo>
#include <QMenu>
#include <QMimeData>
#include <QSettings>
#include <QUrl>

namespace versilla::app {

namespace {

constexpr int kTextTab = 2; // "Text bearbeiten (&3)"
// At most eight songs are kept. recentSongs cuts a longer stored list down to eight, and
// rememberRecentSong cuts again after it puts the new name first.
constexpr int kRecentCount = 8;
// The QSettings key that holds the list as a string list in the ini file. forgetRecentSongs
// removes the whole key.
const QString kRecentKey = QStringLiteral("recent/songs");

// The song dialog offered as "Öffnen" offers it, answered with one file.
class GivenSongChooser : public song::SongFileChooser {
public:
    // The path is fixed when the chooser is built. chooseSongToOpen ignores its preset and hands
    // back this path, so opening through this chooser shows no file dialog.
    explicit GivenSongChooser(std::string path) : m_path(std::move(path)) {}
    std::optional<std::string> chooseSongToOpen(const std::string&) override { return m_path; }
    // No save name is ever supplied through this chooser.
    std::optional<std::string> chooseSaveName(const std::string&, const std::string&) override {
        return std::nullopt;
    }

private:
    std::string m_path;
};

// The first local file of a drag, or "".
QString droppedFile(const QMimeData* data) {
    // A null mime data, or a drag with no URLs, gives an empty string. handleDrop treats that as a
    // drop that is not its own.
    if (!data || !data->hasUrls())
        return {};
    // URLs that are not local files are skipped. Only the first local file counts, so the other
    // files of a drop of several are ignored.
    for (const QUrl& url : data->urls())
        if (url.isLocalFile())
            return url.toLocalFile();
    return {};
}

bool isTextName(const QString& path) {
    // The suffix is the text after the last dot and is compared without case. "Lied.TXT" and
    // "a.b.txt" match; a name with no dot has an empty suffix and does not.
    return QFileInfo(path).suffix().compare(QStringLiteral("txt"), Qt::CaseInsensitive) == 0;
}

} // namespace

// The check goes by the name only: "Song.KAR" counts because the suffix is lowered first.
// openDesktopFiles checks on its own that the file exists.
bool TForm1::isSongName(const QString& path) {
    const QString suffix = QFileInfo(path).suffix().toLower();
    return suffix == QStringLiteral("mid") || suffix == QStringLiteral("midi") ||
           suffix == QStringLiteral("kar");
}

QString TForm1::desktopSettingsPath() const {
    // The ini file lives in m_dataDir. Each recent-list method opens its own QSettings on it, so
    // nothing is cached between calls.
    return QDir(m_dataDir).filePath(QStringLiteral("Versilla.ini"));
}

QStringList TForm1::recentSongs() const {
    QSettings store(desktopSettingsPath(), QSettings::IniFormat);
    QStringList songs = store.value(kRecentKey).toStringList();
    // Empty entries are dropped. An ini file with more than eight names yields only the first
    // eight.
    songs.removeAll(QString());
    while (songs.size() > kRecentCount)
        songs.removeLast();
    return songs;
}

void TForm1::rememberRecentSong(const QString& path) {
    if (path.isEmpty())
        return;
    // Storing the absolute path means that a relative and an absolute name for the same file give
    // one entry. Example: with [a, b, c] stored, opening b gives [b, a, c]; a ninth new name
    // pushes the oldest one off.
    const QString absolute = QFileInfo(path).absoluteFilePath();
    QStringList songs = recentSongs();
    songs.removeAll(absolute);
    songs.prepend(absolute);
    while (songs.size() > kRecentCount)
        songs.removeLast();
    QSettings store(desktopSettingsPath(), QSettings::IniFormat);
    store.setValue(kRecentKey, songs);
    // The list is written at once, so the next recentSongs call reads the new order.
    store.sync();
    fillRecentMenu();
}

void TForm1::forgetRecentSongs() {
    QSettings store(desktopSettingsPath(), QSettings::IniFormat);
    store.remove(kRecentKey);
    store.sync();
    fillRecentMenu();
}

void TForm1::fillRecentMenu() {
    QMenu* menu = MainMenu1->ZuletztGeoeffnet1;
    // This removes the actions added on earlier fills, and their connections with them.
    menu->clear();
    const QStringList songs = recentSongs();
    for (int i = 0; i < songs.size(); ++i) {
        const QFileInfo info(songs.at(i));
        // "&1 name.kar" with the folder beside it; the full path as the hint.
        QString text = QStringLiteral("&%1  %2").arg(i + 1).arg(
            info.fileName().replace(QLatin1Char('&'), QStringLiteral("&&")));
        // The '&' in the file name is doubled so it shows literally instead of marking a shortcut,
        // while "&N" makes the digit the shortcut. Example: the third entry "Rock & Roll.mid"
        // becomes "&3  Rock && Roll.mid".
        QAction* action = menu->addAction(text);
        action->setObjectName(QStringLiteral("ZuletztLied%1").arg(i + 1));
        action->setToolTip(QDir::toNativeSeparators(info.absoluteFilePath()));
        action->setStatusTip(action->toolTip());
        const QString path = songs.at(i);
        // The path is captured by value, so each action keeps its own entry. The menu goes through
        // openFromDesktop, so it waits just as dropped files do.
        connect(action, &QAction::triggered, this, [this, path] { openFromDesktop(path); });
    }
    // The separator and the clear item appear only when there is at least one song.
    if (!songs.isEmpty()) {
        menu->addSeparator();
        QAction* clear = menu->addAction(m_localizer.caption(1, QStringLiteral("ZuletztLeeren1")));
        clear->setObjectName(QStringLiteral("ZuletztLeeren1"));
        connect(clear, &QAction::triggered, this, [this] { forgetRecentSongs(); });
    }
    // An empty list leaves the submenu disabled.
    menu->menuAction()->setEnabled(!songs.isEmpty());
}

void TForm1::applyDesktopTexts() {
    // An empty caption keeps the current title.
    const QString caption = m_localizer.caption(1, QStringLiteral("ZuletztGeoeffnet1"));
    if (!caption.isEmpty())
        MainMenu1->ZuletztGeoeffnet1->setTitle(caption);
    // The menu is refilled so that the caption of the clear item follows the current localizer
    // texts.
    fillRecentMenu();
}

void TForm1::openFromDesktop(const QString& path) {
    if (path.isEmpty())
        return;
    // The name is only queued here; openDesktopFiles decides when it is opened.
    m_desktopFiles << path;
    openDesktopFiles();
}

// When this is true, openDesktopFiles retries later. Panel10 is disabled by informationBusy while
// a command runs, so dropped files wait for the command to finish.
bool TForm1::desktopOpenWaits() const {
    // Not in the middle of something the user is doing: a dialog, the first
    // activation's questions, a running command or playback.
    return m_firstActivationPending || QApplication::activeModalWidget() != nullptr ||
           !Panel10->isEnabled() || m_state.playing || m_state.manualMode;
}

void TForm1::openDesktopFiles() {
    // Once the window has ended or closed, or when there is no workspace, the queued names are
    // thrown away and no retry is scheduled.
    if (m_ended || m_closed || !m_workspace) {
        m_desktopFiles.clear();
        return;
    }
    if (m_desktopFiles.isEmpty())
        return;
    // Each call made while waiting schedules its own 300 ms retry. The first retry that goes ahead
    // clears the queue, and the rest return at the empty check.
    if (desktopOpenWaits()) {
        // Tried again shortly; the user finishes first.
        QTimer::singleShot(300, this, [this] { openDesktopFiles(); });
        return;
    }
    // Several at once: the last one named stays open.
    const QString path = m_desktopFiles.takeLast();
    // Example: with [a, b, c] queued, c is opened and a and b are dropped.
    m_desktopFiles.clear();
    // The window is brought forward only if it is visible; a hidden window stays hidden.
    if (isVisible()) {
        if (isMinimized())
            showNormal();
        raise();
        activateWindow();
    }

    const QFileInfo info(path);
    // A name that is not a song, or a path that is missing or is a folder, gets the error box with
    // the path on its own line, and nothing is opened.
    if (!isSongName(path) || !info.isFile()) {
        showRefusal(*m_prompter, Refusal{MessageId{1, 220},
                                         "\n" + fromQString(QDir::toNativeSeparators(path)),
                                         {},
                                         PromptIcon::Error});
        return;
    }
    // openWith runs the ordinary open command, and this chooser answers its file question with the
    // absolute path.
    GivenSongChooser chooser(info.absoluteFilePath().toStdString());
    openWith(chooser);
}

bool TForm1::handleDrop(QObject* watched, QEvent* event) {
    auto* widget = qobject_cast<QWidget*>(watched);
    // Only widgets inside this window are handled. Returning false leaves the event to its normal
    // handling.
    if (!widget || widget->window() != this)
        return false;
    // QDragEnterEvent and QDragMoveEvent derive from QDropEvent, so this cast covers the drag as
    // well as the drop.
    auto* drop = static_cast<QDropEvent*>(event);
    const QString file = droppedFile(drop->mimeData());
    if (file.isEmpty())
        return false;
    const bool song = isSongName(file);
    // A song is accepted on any tab. A .txt file is accepted only on the lyric text tab and only
    // while nothing is playing.
    const bool text = isTextName(file) && PageControl1->currentIndex() == kTextTab && !m_state.playing;
    // Returning false leaves the event unaccepted here, so this code opens nothing.
    if (!song && !text)
        return false;
    // The queued call runs after the event handler has returned.
    if (event->type() == QEvent::Drop) {
        drop->acceptProposedAction();
        // After the drop has ended: opening may ask questions.
        if (song)
            QMetaObject::invokeMethod(
                this, [this, file] { openFromDesktop(file); }, Qt::QueuedConnection);
        else
            QMetaObject::invokeMethod(
                this, [this, file] { TabSheet4->loadTextFile(file); }, Qt::QueuedConnection);
    } else {
        // On drag enter and move, accepting the proposed action only lets the drop cursor show;
        // nothing is opened yet.
        drop->acceptProposedAction();
    }
    return true;
}

} // namespace versilla::app
