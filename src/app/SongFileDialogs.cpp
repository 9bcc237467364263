/*
 * Shows the Qt file dialogs for picking a song to open and a name to save it under. Both offer the
 * same MIDI/karaoke filters. Each returns the first chosen path with native separators, or nullopt
 * when the dialog is cancelled or nothing is chosen.
 */
#include "app/SongFileDialogs.h"

#include <QDir>
#include <QFileDialog>
#include <QFileInfo>

namespace versilla::app {

namespace {

// Split on ";;" into two filters; the first accepts both .mid and .kar.
const QString kMidiFilter = QStringLiteral("Midi/Karaoke (*.mid *.kar);;Karaoke (*.kar)");

} // namespace

std::optional<std::string> QtSongFileChooser::chooseSongToOpen(const std::string& preset) {
    QFileDialog dialog(m_parent);
    dialog.setObjectName(QStringLiteral("OpenDialog1"));
    dialog.setAcceptMode(QFileDialog::AcceptOpen);
    dialog.setFileMode(QFileDialog::ExistingFile);
    dialog.setNameFilters(kMidiFilter.split(QStringLiteral(";;")));
    dialog.setSizeGripEnabled(true);
    // The preset's folder is used only if it exists, but its file name is always preselected.
    if (!preset.empty()) {
        const QFileInfo info(QString::fromStdString(preset));
        if (info.dir().exists()) dialog.setDirectory(info.dir());
        dialog.selectFile(info.fileName());
    }
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return std::nullopt;
    return QDir::toNativeSeparators(dialog.selectedFiles().constFirst()).toStdString();
}

std::optional<std::string> QtSongFileChooser::chooseSaveName(const std::string& folder,
                                                             const std::string& proposedName) {
    QFileDialog dialog(m_parent);
    dialog.setObjectName(QStringLiteral("SaveDialog2"));
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setFileMode(QFileDialog::AnyFile);
    dialog.setNameFilters(kMidiFilter.split(QStringLiteral(";;")));
    // The save command asks 1/60 itself before an existing file is replaced.
    dialog.setOption(QFileDialog::DontConfirmOverwrite, true);
    // An empty folder leaves the dialog in its default directory. The proposed name is always
    // preselected.
    if (!folder.empty()) dialog.setDirectory(QString::fromStdString(folder));
    dialog.selectFile(QString::fromStdString(proposedName));
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return std::nullopt;
    return QDir::toNativeSeparators(dialog.selectedFiles().constFirst()).toStdString();
}

} // namespace versilla::app
