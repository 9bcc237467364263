/*
 * Finds the folder the program reads its data from and, when the user's folder lacks the settings
 * table "Versilla.dbf", fills it from an installed copy. findDataFolder tries its candidates in
 * order with holdsSettings and calls copyDataFolder at most once, taking the sources from
 * installedDataFolders.
 */
#include "app/DataFolder.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>

#ifndef VERSILLA_INSTALL_DATA_DIR
// An empty prefix adds no third candidate in installedDataFolders.
#define VERSILLA_INSTALL_DATA_DIR ""
#endif

namespace versilla::app {

namespace {

bool holdsSettings(const QString& dir) {
    return !dir.isEmpty() && QFileInfo::exists(QDir(dir).filePath(QStringLiteral("Versilla.dbf")));
}

} // namespace

QString findDataFolder(const QString& option, const QString& currentDir, const QString& userDir,
                       const QStringList& installed) {
    // An explicit option wins even when that folder holds no settings table.
    if (!option.isEmpty()) return QDir(option).absolutePath();
    if (holdsSettings(currentDir)) return QDir(currentDir).absolutePath();
    if (!holdsSettings(userDir)) {
        for (const QString& source : installed) {
            if (holdsSettings(source)) {
                // Only the first source holding the table is copied, and a failed copy still
                // returns the user folder.
                copyDataFolder(source, userDir);
                break;
            }
        }
    }
    return QDir(userDir).absolutePath();
}

QStringList installedDataFolders(const QString& applicationDir) {
    // The build tree, then an installed tree wherever it was moved, then the configured prefix.
    QStringList folders{QDir(applicationDir).absoluteFilePath(QStringLiteral("../data")),
                        QDir(applicationDir).absoluteFilePath(QStringLiteral("../share/versilla/data"))};
    const QString installDir = QStringLiteral(VERSILLA_INSTALL_DATA_DIR);
    if (!installDir.isEmpty()) folders << installDir;
    return folders;
}

bool copyDataFolder(const QString& from, const QString& to) {
    const QDir source(from);
    if (!QDir().mkpath(to)) return false;
    bool ok = true;
    QDirIterator it(from, QDir::Files | QDir::NoDotAndDotDot, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString file = it.next();
        const QString target = QDir(to).filePath(source.relativeFilePath(file));
        // Existing files are never overwritten, so data the user changed survives a later fill.
        if (QFileInfo::exists(target)) continue;
        QDir().mkpath(QFileInfo(target).absolutePath());
        // Once one copy fails, ok stays false, but the remaining files are still tried.
        ok = QFile::copy(file, target) && ok;
    }
    return ok;
}

} // namespace versilla::app
