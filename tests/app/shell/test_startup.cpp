// Start-up and first activation of the main window over a copy of the data folder.
#include "ShellFixture.h"

#include "app/DataFolder.h"
#include "app/HelpWindow.h"
#include "app/InstanceGuard.h"
#include "app/Localizer.h"
#include "app/QtDialogRunner.h"
#include "app/SongFactsPanel.h"
#include "app/StaffTab.h"
#include "player/TMidiOutput.h"

#include <QCoreApplication>
#include <QDir>
#include <QEvent>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QPointer>
#include <QTimer>

#include <csignal>

#include <sys/wait.h>
#include <unistd.h>

namespace versilla::app::testing {
namespace {

using testsupport::ScriptedPrompter;

// Answers every box with OK and keeps it.
class RecordingPrompter : public Prompter {
public:
    // Every prompt is stored and answered with OK, so start-up goes through any box it raises
    // without a script having to name it in advance.
    Answer ask(const Prompt& prompt) override {
        m_asked.push_back(prompt);
        return Answer::Ok;
    }
    const std::vector<Prompt>& asked() const { return m_asked; }

private:
    std::vector<Prompt> m_asked;
};

// A folder (or anything else the file system shows) in place of a table file:
// start-up never aborts, and the user is told which file it is.
TEST_F(ShellTest, AFolderInPlaceOfAnyTableFileIsToldByName) {
    // All table files the installed data folder holds, sorted by name; requiring at least 10 keeps
    // an empty match from passing without testing anything.
    const QStringList tables = QDir(QStringLiteral(VERSILLA_DATA_DIR))
                                   .entryList({"*.dbf", "*.fpt", "*.tags"}, QDir::Files, QDir::Name);
    ASSERT_GE(tables.size(), 10);
    QStringList all = tables;
    // texte.dbf and tempo.dbf are added explicitly, so a folder also stands in their place.
    all << "texte.dbf" << "tempo.dbf";
    for (const QString& file : all) {
        SCOPED_TRACE(file.toStdString());
        QTemporaryDir dir;
        // Every file gets its own fresh copy of the data folder, so one case's folder never
        // affects the next.
        ASSERT_TRUE(copyDataFolder(QStringLiteral(VERSILLA_DATA_DIR), dir.path()));
        // Whatever sits at that name is removed (the remove may find nothing there) and a
        // directory of the same name takes its place.
        QFile::remove(QDir(dir.path()).filePath(file));
        ASSERT_TRUE(QDir(dir.path()).mkdir(file));
        RecordingPrompter told;
        // The services are built by hand so that RecordingPrompter answers in place of the
        // scripted prompter; there are no MIDI devices and the screen is 1024 wide.
        TForm1::Services services;
        services.dataDir = dir.path();
        services.prompter = &told;
        services.dialogs = &dialogs;
        services.port = std::make_unique<player::TMidiOutput>(std::make_unique<player::FixedMidiDevices>(
            std::vector<player::MidiDevice>{}));
        services.screenWidth = [] { return 1024; };
        TForm1 window(std::move(services));
        bool started = false;
        // Start-up may succeed or fail here, but it must not throw.
        EXPECT_NO_THROW(started = window.startUp());
        ASSERT_FALSE(told.asked().empty()) << "nothing was said";
        // The box names the file: in its text or in what is appended to it.
        Localizer german(QStringLiteral(VERSILLA_DATA_DIR));
        QString said;
        for (const Prompt& prompt : told.asked()) {
            said += german.message(prompt.message.group, prompt.message.number).text;
            said += QString::fromLatin1(prompt.appendText);
        }
        const QString stem = QFileInfo(file).completeBaseName();
        EXPECT_TRUE(said.contains(stem, Qt::CaseInsensitive)) << said.toStdString();
        // The result of startUp and hasEnded must agree: a failed start ends the window, and a
        // successful one does not.
        if (started) EXPECT_FALSE(window.hasEnded());
        else EXPECT_TRUE(window.hasEnded());
    }
}

TEST_F(ShellTest, MissingMessageMemoFileIsToldAtStart) {
    // With the message memo file gone, the first box must be 1/151 and name the file; "Tabelle"
    // proves a fallback text was supplied, because the message table itself cannot give it.
    ASSERT_TRUE(QFile::remove(QDir(data()).filePath("Messages.fpt")));
    prompter.expect(MessageId{1, 151});
    auto window = makeWindow();
    window->startUp();
    ASSERT_FALSE(prompter.asked().empty());
    const Prompt& prompt = prompter.asked().front();
    EXPECT_EQ(prompt.message, (MessageId{1, 151}));
    EXPECT_NE(prompt.appendText.find("Messages.fpt"), std::string::npos) << prompt.appendText;
    // Its own text cannot come from the broken table: the box is not empty.
    EXPECT_NE(prompt.appendText.find("Tabelle"), std::string::npos) << prompt.appendText;
}

TEST_F(ShellTest, MissingSettingsTableShowsMessage6AndEnds) {
    // Without the settings table, message 1/6 ends start-up, and first activation is neither
    // pending nor ever run.
    ASSERT_TRUE(QFile::remove(QDir(data()).filePath("Versilla.dbf")));
    prompter.expect(MessageId{1, 6});
    auto window = makeWindow();
    EXPECT_FALSE(window->startUp());
    EXPECT_TRUE(window->hasEnded());
    EXPECT_FALSE(window->firstActivationPending());
    EXPECT_TRUE(window->firstActivation() == false);
    EXPECT_EQ(window->firstActivationRuns(), 0);
}

TEST_F(ShellTest, WorkingTablesAreRecreatedFromTheirTemplates) {
    // A leftover list with a row must come back empty.
    {
        // texte is built from the structure of texte0 and given one row; start-up must replace it
        // with an empty copy.
        ASSERT_TRUE(storage::copyStructure(folder(), "texte0", "texte").ok());
        storage::Table list = openTable("texte");
        ASSERT_TRUE(list.appendBlank().ok());
        ASSERT_TRUE(list.close().ok());
    }
    auto window = startedWindow();
    // The window keeps the list open (exclusively) for the whole run.
    const lyrics::AssignmentList& list = window->workspace().list();
    EXPECT_TRUE(list.isOpen());
    EXPECT_EQ(list.rowCount(), 0);
    // Resetting the window releases the exclusively opened list, so the table can be opened here;
    // its ZEIT field comes from the template.
    window.reset();
    storage::Table table = openTable("texte");
    EXPECT_EQ(table.rowCount(), 0u);
    EXPECT_TRUE(table.hasField("ZEIT"));
    EXPECT_TRUE(QFile::exists(QDir(data()).filePath("tempo.dbf")));
}

// A settings table without exactly one row comes out with one fresh row; the
// old one is kept beside it and the user is told (message 1/150).
class SettingsRowCount : public ShellTest, public ::testing::WithParamInterface<int> {};

// GetParam gives 0 or 2 rows, each with MELODIE 7; both counts need message 1/150 and end with
// exactly one row that holds only the default colour, so the 7 is not carried over.
TEST_P(SettingsRowCount, EndsWithExactlyOneFreshRow) {
    {
        storage::Table settings = openTable("Versilla");
        ASSERT_TRUE(settings.zap().ok());
        for (int i = 0; i < GetParam(); ++i) {
            ASSERT_TRUE(settings.appendBlank().ok());
            ASSERT_TRUE(settings.replaceInteger("MELODIE", 7).ok());
            ASSERT_TRUE(settings.unlock().ok());
        }
        ASSERT_TRUE(settings.close().ok());
    }
    {
        prompter.expect(MessageId{1, 150});
        auto window = startedWindow();
        prompter.verify();
        EXPECT_EQ(window->state().readOnlyColour, 12632256);
        window->close();
    }
    storage::Table settings = openTable("Versilla");
    ASSERT_EQ(settings.rowCount(), 1u);
    settings.goTop();
    EXPECT_EQ(settings.fieldAsInteger("FARBE"), 12632256);
    for (const auto& field : settings.fields()) {
        if (field.name == "FARBE") continue;
        EXPECT_TRUE(settings.isBlank(field.name)) << field.name;
    }
}

// One row is the valid case and is checked on its own in SingleSettingsRowIsKept.
INSTANTIATE_TEST_SUITE_P(Rows, SettingsRowCount, ::testing::Values(0, 2));

TEST_F(ShellTest, SingleSettingsRowIsKept) {
    setSetting("MELODIE", "7");
    auto window = startedWindow();
    EXPECT_EQ(window->settings().integer("MELODIE"), 7);
}

// FARBEBACK 0 or blank is the standard colour; any other value is taken as it is.
TEST_F(ShellTest, BackgroundColourZeroOrBlankIsTheStandardColour) {
    // Stored "0" and blank both give 16642504; 255 is taken as it is.
    const std::pair<std::string, qint64> cases[] = {{"0", 16642504}, {"", 16642504}, {"255", 255}};
    for (const auto& [stored, expected] : cases) {
        setSetting("FARBEBACK", stored);
        auto window = startedWindow();
        EXPECT_EQ(window->state().backgroundColour, expected) << "FARBEBACK '" << stored << "'";
        window->close();
    }
}

TEST_F(ShellTest, CopyrightIndicatorShowsWhileCopyrightIsOff) {
    for (const bool copyright : {false, true}) {
        setSetting("COPYRIGHT", copyright ? "T" : "F");
        auto window = startedWindow();
        EXPECT_EQ(window->Panel1->caus->isVisibleTo(window.get()), !copyright);
        window->close();
    }
}

TEST_F(ShellTest, StaffSlotsAreCreatedHiddenOnTheStaffPanel) {
    auto window = startedWindow();
    // Slot names are a prefix plus a number; 1 and 64 check the first and last slot of each kind,
    // each hidden at the origin.
    for (const char* prefix : {"s6_lyric", "s6_note", "s6_vorz"}) {
        for (int n : {1, 64}) {
            auto* slot = window->TabSheet6->s6_panel->findChild<QWidget*>(QStringLiteral("%1%2").arg(prefix).arg(n));
            ASSERT_NE(slot, nullptr) << prefix << n;
            EXPECT_FALSE(slot->isVisibleTo(window.get()));
            EXPECT_EQ(slot->pos(), QPoint(0, 0));
        }
    }
    // The fifth accidental label already shows "#", and note slots are 7 by 7 pixels.
    EXPECT_EQ(window->TabSheet6->s6_panel->findChild<QLabel*>("s6_vorz5")->text(), "#");
    EXPECT_EQ(window->TabSheet6->s6_panel->findChild<QWidget*>("s6_note9")->size(), QSize(7, 7));
}

TEST_F(ShellTest, GoneDeviceIsBlankedAndTheDeviceDialogAsked) {
    // With 3 devices, stored device 5 is out of range, so it is blanked; the device dialog is
    // offered no current value, and its answer 2 is stored and opens port 2.
    setSetting("INSTLANG", "0");
    setSetting("DEVICENR", "5");
    dialogs.device = 2;
    auto window = startedWindow(3);
    EXPECT_TRUE(window->firstActivation());
    EXPECT_EQ(dialogs.deviceCalls, 1);
    EXPECT_FALSE(dialogs.deviceCurrent.has_value());
    EXPECT_EQ(window->settings().integer("DEVICENR"), 2);
    EXPECT_EQ(window->port().DeviceID(), 2);
    EXPECT_TRUE(window->port().isOpen());
    EXPECT_TRUE(ports[2]->isOpen());
}

TEST_F(ShellTest, MapperDeviceStaysWhateverTheDeviceCount) {
    // -1 survives with only one device present: no device dialog is shown and the port is open.
    setSetting("INSTLANG", "0");
    setSetting("DEVICENR", "-1");
    auto window = startedWindow(1);
    EXPECT_TRUE(window->firstActivation());
    EXPECT_EQ(dialogs.deviceCalls, 0);
    EXPECT_FALSE(window->settings().isBlank("DEVICENR"));
    EXPECT_EQ(window->settings().integer("DEVICENR"), -1);
    EXPECT_TRUE(window->state().portOpen);
}

TEST_F(ShellTest, FirstStartAsksTheLanguageThenTheDevice) {
    // A blank INSTLANG brings up the language dialog once; the device dialog's answer 0 is then
    // stored as DEVICENR.
    setSetting("INSTLANG", "");
    dialogs.language = 0;
    dialogs.device = 0;
    auto window = startedWindow(2);
    EXPECT_TRUE(window->firstActivation());
    EXPECT_EQ(dialogs.languageCalls, 1);
    EXPECT_FALSE(window->settings().isBlank("INSTLANG"));
    EXPECT_EQ(window->settings().integer("INSTLANG"), 0);
    EXPECT_EQ(window->settings().integer("DEVICENR"), 0);
}

// devices and screenWidth shape the window; cancelDevice leaves the device dialog without an
// answer; failOpen makes port 0 refuse to open; message is the box expected before the window
// ends.
struct ActivationFailure {
    const char* name;
    int devices;
    int screenWidth;
    bool cancelDevice;
    bool failOpen;
    MessageId message;
};

class FirstActivationFailure : public ShellTest, public ::testing::WithParamInterface<ActivationFailure> {};

TEST_P(FirstActivationFailure, ShowsItsMessageAndEnds) {
    const ActivationFailure& c = GetParam();
    setSetting("INSTLANG", "0");
    setSetting("DEVICENR", "");
    // Leaving dialogs.device unset is what makes the device dialog cancel.
    if (!c.cancelDevice) dialogs.device = 0;
    auto window = makeWindow(c.devices, c.screenWidth);
    ASSERT_TRUE(window->startUp());
    // The failure is armed after startUp and before firstActivation, because first activation is
    // what opens the port.
    if (c.failOpen) ports[0]->setFailOpen(true);
    prompter.expect(c.message);
    EXPECT_FALSE(window->firstActivation());
    EXPECT_TRUE(window->hasEnded());
    EXPECT_FALSE(window->state().portOpen);
}

// Width 799 is too narrow (1/11) while 1024 passes; no devices gives 1/12, a cancelled device
// dialog 1/16, and a port that fails to open 1/3. Case names become the test name suffixes.
INSTANTIATE_TEST_SUITE_P(Cases, FirstActivationFailure,
                         ::testing::Values(ActivationFailure{"narrow", 1, 799, false, false, MessageId{1, 11}},
                                           ActivationFailure{"nodevice", 0, 1024, false, false, MessageId{1, 12}},
                                           ActivationFailure{"cancel", 1, 1024, true, false, MessageId{1, 16}},
                                           ActivationFailure{"openfails", 1, 1024, false, true, MessageId{1, 3}}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(ShellTest, FirstActivationRunsOnceAcrossActivations) {
    setSetting("INSTLANG", "0");
    setSetting("DEVICENR", "0");
    auto window = startedWindow(1);
    // Three more activation events after start; the activation work still counts one run and the
    // port is opened only once.
    for (int i = 0; i < 3; ++i) {
        QEvent activate(QEvent::WindowActivate);
        QCoreApplication::sendEvent(window.get(), &activate);
        QCoreApplication::processEvents();
    }
    EXPECT_EQ(window->firstActivationRuns(), 1);
    EXPECT_EQ(ports[0]->openCount(), 1);
}

TEST_F(ShellTest, HelpPageFollowsTheLanguageChosenAtStartUp) {
    // INSTLANG 1 selects help/1/, and the page must exist in the data folder.
    setSetting("INSTLANG", "1");
    auto window = startedWindow();
    EXPECT_EQ(window->helpPage(), QDir(data()).filePath("help/1/1001.html"));
    EXPECT_TRUE(QFile::exists(window->helpPage()));
}

// Beenden with the help window open: the help window belongs to the main
// window, both close, and the event loop ends so the process can exit.
TEST_F(ShellTest, QuittingWithTheHelpWindowOpenEndsTheProgram) {
    setSetting("INSTLANG", "1");
    setSetting("DEVICENR", "0");
    auto window = startedWindow();
    window->show();
    // A separate localizer set to language 1 matches INSTLANG, so the help window's title can be
    // compared with the caption "hilfetitel".
    Localizer localizer(data());
    localizer.setLanguage(1);
    QtDialogRunner runner(localizer, [] { return std::optional<QColor>(); });
    runner.showHelp(window.get(), window->helpPage());
    QPointer<HelpWindow> help = window->findChild<HelpWindow*>();
    ASSERT_TRUE(help);
    ASSERT_TRUE(help->isVisible());
    EXPECT_EQ(help->windowTitle(), localizer.caption(1, "hilfetitel"));
    EXPECT_FALSE(help->windowTitle().isEmpty());

    bool timedOut = false;
    // Beenden1Click is queued to run inside exec; the watchdog exits with code 2 after 5 s, so a
    // loop that never ends fails instead of hanging. Code 0 means quitting ended the loop itself,
    // and the QPointer shows the help window still exists but is hidden.
    QTimer::singleShot(0, window.get(), [&] { window->Beenden1Click(); });
    QTimer watchdog;
    watchdog.setSingleShot(true);
    QObject::connect(&watchdog, &QTimer::timeout, [&] {
        timedOut = true;
        QCoreApplication::exit(2);
    });
    watchdog.start(5000);
    const int code = QCoreApplication::exec();
    EXPECT_FALSE(timedOut);
    EXPECT_EQ(code, 0);
    EXPECT_FALSE(window->isVisible());
    ASSERT_TRUE(help);
    EXPECT_FALSE(help->isVisible());
}

TEST(InstanceGuardTest, SecondInstanceIsRefusedUntilTheFirstEnds) {
    QTemporaryDir dir;
    {
        // While first holds the folder, a second guard is refused; once both leave scope, a new
        // guard succeeds.
        InstanceGuard first(dir.path());
        ASSERT_TRUE(first.acquired());
        InstanceGuard second(dir.path());
        EXPECT_FALSE(second.acquired());
    }
    InstanceGuard again(dir.path());
    EXPECT_TRUE(again.acquired());
}

// A crashed or killed editor leaves its lock file behind; the next start must
// not be refused for it.
TEST(InstanceGuardTest, LockOfAKilledInstanceDoesNotBlockAStart) {
    QTemporaryDir dir;
    // The child takes the guard and reports through the pipe, then waits forever; the parent
    // blocks on the single byte, so it checks only after the child holds the lock.
    int ready[2];
    ASSERT_EQ(::pipe(ready), 0);
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        ::close(ready[0]);
        InstanceGuard held(dir.path());
        const char answer = held.acquired() ? '1' : '0';
        (void)!::write(ready[1], &answer, 1);
        for (;;) ::pause();
    }
    ::close(ready[1]);
    char answer = 0;
    ASSERT_EQ(::read(ready[0], &answer, 1), 1);
    ::close(ready[0]);
    ASSERT_EQ(answer, '1');
    {
        InstanceGuard whileAlive(dir.path());
        EXPECT_FALSE(whileAlive.acquired());
    }
    ::kill(child, SIGKILL);
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_TRUE(QFile::exists(QDir(dir.path()).filePath("Versilla")));
    InstanceGuard next(dir.path());
    EXPECT_TRUE(next.acquired());
}

// Whatever a left-over lock file holds (a process id long gone, a reused one,
// another host's name, nothing at all), it blocks no start.
TEST(InstanceGuardTest, LeftOverLockFileOfAnyContentDoesNotBlockAStart) {
    // Contents tried: empty, a high process id, process 1, this process's own id with another
    // host's name, and text that cannot be parsed; each one gets its own fresh folder.
    const QByteArray contents[] = {"", "999999\nVersilla\nsomehost\n", "1\nVersilla\n\n",
                                   QByteArray::number(static_cast<qint64>(::getpid())) + "\nVersilla\nelsewhere\n",
                                   "garbage"};
    for (const QByteArray& content : contents) {
        QTemporaryDir dir;
        QFile lock(QDir(dir.path()).filePath("Versilla"));
        ASSERT_TRUE(lock.open(QIODevice::WriteOnly));
        lock.write(content);
        lock.close();
        InstanceGuard guard(dir.path());
        EXPECT_TRUE(guard.acquired()) << content.constData();
    }
}

TEST(DataFolderTest, OptionThenCurrentFolderThenSeededUserFolder) {
    // installed holds Versilla.dbf and help page 0/1001, which is what a usable data folder needs
    // here; empty holds nothing.
    QTemporaryDir installed, current, user, empty;
    QFile settings(QDir(installed.path()).filePath("Versilla.dbf"));
    ASSERT_TRUE(settings.open(QIODevice::WriteOnly));
    settings.write("x");
    settings.close();
    QDir(installed.path()).mkpath("help/0");
    QFile page(QDir(installed.path()).filePath("help/0/1001.html"));
    ASSERT_TRUE(page.open(QIODevice::WriteOnly));
    page.close();

    // The option wins even for a path that does not exist; without an option, a current folder
    // holding the files is returned as an absolute path.
    EXPECT_EQ(findDataFolder("/some/where", installed.path(), user.path(), {installed.path()}), "/some/where");
    EXPECT_EQ(findDataFolder({}, installed.path(), user.path(), {}), QDir(installed.path()).absolutePath());

    // With an empty current folder, the user folder is returned and filled from a listed folder
    // that has the files; empty comes first and has none, so the copies come from installed.
    const QString userData = QDir(user.path()).filePath("Versilla");
    EXPECT_EQ(findDataFolder({}, empty.path(), userData, {empty.path(), installed.path()}), userData);
    EXPECT_TRUE(QFile::exists(QDir(userData).filePath("Versilla.dbf")));
    EXPECT_TRUE(QFile::exists(QDir(userData).filePath("help/0/1001.html")));
}

} // namespace
} // namespace versilla::app::testing
