/*
 * Gives each shell test a fresh copy of the built data folder in a temporary directory, and builds
 * the main window over that copy with recording MIDI ports and the fixture's scripted prompter and
 * fake dialogs. The other helpers write a small MIDI song into the copy, open it as an unsaved
 * song, or change a settings field or caption row in the copy's tables. Tests call the table
 * helpers before startedWindow, as test_help does with INSTLANG.
 */
#include "ShellFixture.h"

#include "app/DataFolder.h"
#include "app/Localizer.h"
#include "player/TMidiOutput.h"

#include <QDir>
#include <QFile>

namespace versilla::app::testing {

void ShellTest::SetUp() {
    // A fatal assertion in SetUp skips the test body, so no test runs without a valid temporary
    // copy.
    ASSERT_TRUE(m_dir.isValid());
    ASSERT_TRUE(copyDataFolder(QStringLiteral(VERSILLA_DATA_DIR), m_dir.path()));
}

std::unique_ptr<TForm1> ShellTest::makeWindow(int devices, int screenWidth) {
    std::vector<player::MidiDevice> list;
    // Cleared first so that ports[i] is always device i of the window being built, never a port
    // left over from an earlier call.
    ports.clear();
    for (int i = 0; i < devices; ++i) {
        ports.push_back(std::make_shared<testsupport::RecordingPort>());
        // The port is shared between the test's list and the device, so the test can inspect what
        // the window sent to device i, named "Gerät i".
        list.push_back(testsupport::RecordingPort::asDevice(ports.back(), "Gerät " + std::to_string(i)));
    }
    TForm1::Services services;
    services.dataDir = data();
    services.prompter = &prompter;
    services.dialogs = &dialogs;
    services.port = std::make_unique<player::TMidiOutput>(std::make_unique<player::FixedMidiDevices>(list));
    services.screenWidth = [screenWidth] { return screenWidth; };
    services.chooser = chooser;
    services.playback = playback;
    return std::make_unique<TForm1>(std::move(services));
}

std::unique_ptr<TForm1> ShellTest::startedWindow(int devices) {
    auto window = makeWindow(devices);
    // EXPECT rather than ASSERT: a failed start-up is recorded, but the window is still returned
    // so the test can go on and close it.
    EXPECT_TRUE(window->startUp());
    return window;
}

std::string ShellTest::writeSmallSong(const char* name) const {
    QByteArray track;
    track.append("\x00\xFF\x51\x03\x07\xA1\x20", 7); // 120 BPM
    for (int i = 0; i < 4; ++i) {
        track.append("\x00", 1);
        track.append("\x90\x3C\x64", 3);
        track.append("\x83\x60\x80\x3C\x40", 5); // 480 ticks later
    }
    track.append("\x00\xFF\x2F\x00", 4);
    QByteArray file("MThd\x00\x00\x00\x06\x00\x00\x00\x01\x01\xE0", 14);
    file.append("MTrk", 4);
    // The chunk length is written as four bytes, highest first: 7 + 4×9 + 4 = 47 track bytes give
    // 00 00 00 2F.
    const auto size = static_cast<quint32>(track.size());
    for (int shift = 24; shift >= 0; shift -= 8) file.append(static_cast<char>((size >> shift) & 0xFF));
    file.append(track);
    const QString path = QDir(data()).filePath(QString::fromLatin1(name));
    QFile out(path);
    // A failed open is recorded, but the path is still returned.
    EXPECT_TRUE(out.open(QIODevice::WriteOnly));
    out.write(file);
    return path.toStdString();
}

void ShellTest::makeSongUnsaved(TForm1& window) {
    song::Workspace& workspace = window.workspace();
    const song::CommandResult opened = workspace.openFile(writeSmallSong());
    // A fatal assertion here returns only from this helper, so the calling test keeps running
    // after a failure.
    ASSERT_TRUE(opened.done()) << opened.error;
    const song::CommandResult written = workspace.writeLyrics();
    ASSERT_TRUE(written.done()) << written.error;
    ASSERT_TRUE(workspace.flags().songUnsaved);
}

storage::Table ShellTest::openTable(const char* alias) {
    storage::Table table;
    // The table is returned even when opening fails; only the failure is recorded.
    const auto status = table.open(folder(), alias);
    EXPECT_TRUE(status.ok()) << status.message();
    return table;
}

void ShellTest::setSetting(const char* field, const std::string& value) {
    storage::Table table = openTable("Versilla");
    // Settings live in the first record, which must be locked before it is changed and unlocked
    // before the table is closed.
    table.goTop();
    ASSERT_TRUE(table.recordLock().ok());
    ASSERT_TRUE(table.replaceString(field, value).ok());
    ASSERT_TRUE(table.unlock().ok());
    ASSERT_TRUE(table.close().ok());
}

void ShellTest::setCaptionRow(int language, int form, const char* object, const std::string& caption,
                              const std::string& hint) {
    storage::Table table = openTable("Objekte");
    ASSERT_TRUE(table.setTag("IPRIMAER").ok());
    const bool exists =
        table.seek(Localizer::captionKey(language, form, QString::fromLatin1(object)).toStdString());
    if (exists) {
        ASSERT_TRUE(table.recordLock().ok());
    } else {
        // A new row gets its three key fields; an existing row keeps them and is only locked.
        ASSERT_TRUE(table.appendStart().ok());
        ASSERT_TRUE(table.replaceInteger("SPRACHE", language).ok());
        ASSERT_TRUE(table.replaceInteger("FORM", form).ok());
        ASSERT_TRUE(table.replaceString("OBJEKT", object).ok());
    }
    ASSERT_TRUE(table.replaceString("CAPTION", caption).ok());
    ASSERT_TRUE(table.replaceString("HINT", hint).ok());
    // The write is finished the same way it was started: an unlock for a locked row, appendEnd for
    // an appended one.
    const auto status = exists ? table.unlock() : table.appendEnd();
    ASSERT_TRUE(status.ok()) << status.message();
    ASSERT_TRUE(table.close().ok());
}

} // namespace versilla::app::testing
