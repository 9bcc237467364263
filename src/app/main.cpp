// versilla: the editor.
#include "app/DataFolder.h"
#include "app/InstanceGuard.h"
#include "app/LyricTextTab.h"
#include "app/SongHandoff.h"
#include "app/TForm1.h"
#include "player/TMidiOutput.h"

#include <QApplication>
#include <QCommandLineParser>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMessageBox>
#include <QStandardPaths>

// Parses the command line, makes sure only one editor runs, locates the data folder, starts the
// main window, then listens for songs sent by later starts.
int main(int argc, char** argv) {
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Versilla"));
    QApplication::setOrganizationName(QStringLiteral("Versilla"));

    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral("Karaoke-Texte für Midifiles"));
    parser.addHelpOption();
    const QCommandLineOption dataOption(QStringLiteral("data"), QStringLiteral("Datenordner"), QStringLiteral("DIR"));
    parser.addOption(dataOption);
    const QCommandLineOption dictOption(QStringLiteral("dict-dir"), QStringLiteral("Ordner der Silbentrennungs-Wörterbücher"),
                                        QStringLiteral("DIR"));
    parser.addOption(dictOption);
    parser.addPositionalArgument(QStringLiteral("song"), QStringLiteral("Midifile (.mid, .midi, .kar), das geöffnet wird"),
                                 QStringLiteral("[SONG]"));
    parser.process(app);
    QStringList songs;
    // Paths are made absolute here, so a running instance that receives them does not depend on
    // this process's working directory.
    for (const QString& song : parser.positionalArguments())
        songs << QFileInfo(song).absoluteFilePath();

    versilla::app::InstanceGuard guard;
    // When another instance holds the guard, songs are handed over and the process exits with 0 on
    // success. With no songs, or a failed send, an error box is shown and the process exits with
    // 1.
    if (!guard.acquired()) {
        // A song for the editor that runs already: it opens it there.
        if (!songs.isEmpty() && versilla::app::SongHandoff::send(guard.socketPath(), songs)) return 0;
        QMessageBox::critical(nullptr, QStringLiteral("Versilla bereits gestartet"),
                              QStringLiteral("Versilla läuft bereits auf diesem Computer.\n"
                                             "Ein Mehrfachstart ist nicht möglich!"));
        return 1;
    }

    // Candidates passed in are the --data value, the working directory, a "versilla" folder in the
    // user's generic data location and the folders installed next to the executable;
    // findDataFolder picks among them.
    const QString dataDir = versilla::app::findDataFolder(
        parser.value(dataOption), QDir::currentPath(),
        QDir(QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation)).filePath(QStringLiteral("versilla")),
        versilla::app::installedDataFolders(QCoreApplication::applicationDirPath()));

    versilla::app::TForm1::Services services;
    services.dataDir = dataDir;
    versilla::app::TForm1 window(std::move(services));
    // A failed start-up ends the program with 1 before the window is shown.
    if (!window.startUp()) return 1;
    if (parser.isSet(dictOption))
        window.TabSheet4->setDictionaryFolder(QFile::encodeName(parser.value(dictOption)).toStdString());
    window.show();
    window.activateWindow();

    // Later starts hand their songs to this one.
    versilla::app::SongHandoff handoff;
    // Connected before listen(), so every list of files that arrives reaches the window.
    QObject::connect(&handoff, &versilla::app::SongHandoff::filesReceived, &window, [&window](const QStringList& files) {
        for (const QString& file : files) window.openFromDesktop(file);
    });
    // The same socket path the guard reports, which later starts send to.
    handoff.listen(guard.socketPath());
    // Opened once the first activation's questions are answered.
    for (const QString& song : songs) window.openFromDesktop(song);
    return app.exec();
}
