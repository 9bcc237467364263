#pragma once
#include "app/Localizer.h"
#include "app/PageControl.h"
#include "app/Settings.h"
#include "app/WorkspaceState.h"
#include "core/MessageId.h"
#include "core/PlayClock.h"
#include "player/KaraokePanes.h"
#include "song/Workspace.h"

#include <QCursor>
#include <QMainWindow>
#include <QTimer>

#include <functional>
#include <memory>
#include <mutex>

class QLabel;

namespace versilla {
class Prompter;
namespace core {
class TMidiFile;
}
namespace player {
class TMidiOutput;
}
} // namespace versilla

namespace versilla::app {

class AssignmentTab;
class DialogRunner;
class HelpWindow;
class ListUndo;
class KaraokeTab;
class LyricTextTab;
class MainMenu;
class PlaybackControl;
class PlayerPanel;
class QtTranslations;
class SongFactsPanel;
class StaffTab;
class TForm5;
class TMidi;
class WordTableTab;
class WritingPanel;

/// The main window: composes the three top panels, the five tabs and the menu,
/// owns the settings row, the output port and the workspace state, and runs
/// start-up, first activation, the hot keys and the close questions.
class TForm1 : public QMainWindow {
    Q_OBJECT
public:
    /// What the window works with. Empty members get the editor's own: a
    /// QtPrompter, a dialog runner with the real dialogs, the system's MIDI
    /// devices and the primary screen's width.
    struct Services {
        QString dataDir;
        Prompter* prompter = nullptr;
        DialogRunner* dialogs = nullptr;
        std::unique_ptr<player::TMidiOutput> port;
        std::function<int()> screenWidth;
        /// The song open and save dialogs; empty: the file dialogs of the toolkit.
        song::SongFileChooser* chooser = nullptr;
        /// Clock, timer and thread of the player; empty: the real ones.
        core::PlaybackSetup playback;
    };

    explicit TForm1(Services services);
    ~TForm1() override;

    /// Start-up steps: tables, settings, look, texts. False when a step failed;
    /// its message was shown and the program is to end.
    bool startUp();
    /// First-activation checks (screen, devices, language, output device); run
    /// once by the first activation. False when the program was ended.
    bool firstActivation();
    bool firstActivationPending() const { return m_firstActivationPending; }
    int firstActivationRuns() const { return m_firstActivationRuns; }
    /// True once a failure ended the program (start-up or first activation).
    bool hasEnded() const { return m_ended; }

    /// Close query: false keeps the window open (asks 1/51, 1/52 or 1/53).
    bool closeQuery();
    /// Main window texts of the language in "INSTLANG".
    void mainWindowTexts();
    /// Colours the read-only fields.
    void applyReadOnlyColour(qint64 colour);
    /// Help topic 1001 of the language's help pages.
    void showHelp();
    /// The help page for topic 1001 in the interface language.
    QString helpPage() const { return m_helpPage; }
    /// `page` (a file name, optionally with "#anchor") among the help pages of
    /// the interface language.
    QString helpPageFor(const QString& page) const;

    // Menu handlers.
    void Beenden1Click();
    void MidiAusgabegeraet1Click();
    void FarbeSchreibgeschuetzt1Click();
    void RunningMode1Click();
    void TextAusgabekanal1Click();
    void Melodiekanal1Click();
    void GleicheZeit1Click();
    void SpracheEinstellen1Click();
    /// "Liedtext schreiben als": form 25, the choice stored in "LIEDTEXT".
    void LiedtextSchreiben1Click();
    /// "Liedtext exportieren": the list as enhanced LRC (UTF-8), or as the lyric
    /// text file when the chosen name ends in ".txt"; 1/166 without a song,
    /// 1/167 with an empty list, 1/165 with the cause when the file cannot be written.
    void LiedtextExportieren1Click();
    /// "Audio exportieren": the song as it stands (written lyrics, current
    /// tempo) rendered to .ogg, .wav or .flac behind a progress dialog with
    /// Cancel, optionally the timed lyrics as LRC beside it; the status line
    /// names the file. 1/190 without a song, 1/191 with the cause when the
    /// render or a file fails; a cancelled render writes nothing.
    void AudioExportieren1Click();
    /// The information line: which lyric kinds the song holds (1/160 .. 1/164).
    QString lyricKindsText() const;
    /// The label of the information line below the tabs.
    QLabel* s1_liedtextinfo = nullptr;
    /// Says in the information line what a command did (`text`), followed by
    /// which lyric kinds the song holds.
    void confirm(const QString& text);
    /// Message 1/`number` with `%1`.. filled from `args`, for the information line.
    QString confirmationText(int number, const QStringList& args = {}) const;
    void Hilfe1Click();
    void UeberVersilla1Click();
    // Hot keys.
    void toggleCopyright();
    void backgroundColourDialog();

    // Song commands (the Workspace does the work, these turn its results into
    // widget states, boxes and the window caption).
    /// Open (`s1_oeffnen`, menu "Ö&ffnen").
    void s1_oeffnenClick();
    /// Opens `path` without questions or dialog, with every effect of Open.
    void openSongFile(const std::string& path);
    /// Writing the lyrics into the song ("Eintragen").
    void s1_eintragenClick();
    /// Undo (`s1_rueckgaengig`).
    void s5_rueckgaengigClick();
    /// Close the song (menu "S&chließen"). False when the user kept it open.
    bool Schlieen1Click();
    /// Save (`s1_speichern`, menu "&Speichern").
    void Speichern1Click();
    /// Tempo change (`s1_tempoauswahl`).
    void s1_tempoauswahlClick();
    /// Start time (`s1_st`).
    void s1_stClick();
    /// The song name `s1_spurname` was edited.
    void s1_spurnameChange();
    /// Replace dialog for the current word (`s2_ersetzen`).
    void s2_ersetzenClick();
    /// Beat synchronisation (`s5_synchro`).
    void s5_synchroClick();

    // Undo and redo of the edits of the assignment list (TForm1Undo.cpp).
    /// "Bearbeiten" > "Rückgängig: …" (Ctrl+Z): takes the last edit back.
    void Rueckgaengig1Click();
    /// "Bearbeiten" > "Wiederholen: …" (Ctrl+Shift+Z, Ctrl+Y): does it again.
    void Wiederholen1Click();
    /// "Bearbeiten" > "Einrasttoleranz …": the tolerance in ms, kept as "EINRASTMS".
    void Einrasttoleranz1Click();
    /// `s5_einrasten` or `s6_einrasten` ticked or cleared: both show it, kept as "EINRASTEN".
    void einrastenToggled(bool on);
    /// The history of the list's edits; exists after start-up.
    ListUndo& listUndo() { return *m_undo; }
    /// The name of an undo step: text of message 21/`number`.
    QString stepName(int number) const;

    // Files from the desktop (TForm1Desktop.cpp).
    /// A song handed over by the command line, a later start, a drop or the
    /// recent songs: opened as "Öffnen" opens the chosen file, its questions
    /// first. Waits while a dialog is open, the first activation is pending, a
    /// command runs or the song plays. A name that is not a song (.mid, .midi,
    /// .kar) or no file shows 1/220. Of several waiting files the last opens.
    void openFromDesktop(const QString& path);
    /// True for the names opened as songs: .mid, .midi, .kar (any case).
    static bool isSongName(const QString& path);
    /// The songs last opened or saved, newest first, at most 8.
    QStringList recentSongs() const;
    /// The file "Versilla.ini" in the data folder: what the desktop side keeps.
    QString desktopSettingsPath() const;

    // Tab switching.
    /// Before a switch to tab `index`: false refuses it (1/28 no song, 1/29 playing).
    bool PageControl1Changing(int index);
    /// After the user switched to tab `index`: the entry rules of the shown tab.
    void PageControl1Change(int index);

    /// Copies every setting the song commands read into the workspace, so a
    /// changed setting counts from the next command on. Call after any setting
    /// changes; does nothing before start-up.
    void applySettingsToWorkspace();

    /// Play, Stop, Continue and the manual assignment; exists after start-up.
    PlaybackControl& playback() { return *m_play; }
    /// The song object; exists after start-up.
    TMidi& songObject() { return *m_song; }

    /// Flags kept by the workspace and its list (false before start-up).
    bool songOpen() const;
    bool listChanged() const;
    bool songUnsaved() const;

    WorkspaceState& state() { return m_state; }
    /// The song model; exists after start-up.
    song::Workspace& workspace() { return *m_workspace; }
    player::KaraokeDisplay& karaoke() { return m_karaoke; }
    Settings& settings() { return m_settings; }
    Localizer& localizer() { return m_localizer; }
    Prompter& prompter() { return *m_prompter; }
    DialogRunner& dialogs() { return *m_dialogs; }
    player::TMidiOutput& port() { return *m_port; }
    TForm5& informationWindow() { return *m_info; }
    const QString& dataDir() const { return m_dataDir; }

    // The window's parts.
    MainMenu* MainMenu1;
    QWidget* Panel10;
    QLabel* BackgroundImage;
    SongFactsPanel* Panel1;
    PlayerPanel* Panel2;
    WritingPanel* Panel9;
    PageControl* PageControl1;
    KaraokeTab* TabSheet1;
    WordTableTab* TabSheet2;
    LyricTextTab* TabSheet4;
    AssignmentTab* TabSheet5;
    StaffTab* TabSheet6;

    /// Texts kept by the main window texts for later switching.
    struct SwitchTexts {
        QString multiselectOnCaption, multiselectOnHint;   ///< shown while multiselect is off
        QString multiselectOffCaption, multiselectOffHint; ///< shown while it is on
        QString undoHint1, undoHint2;
        QString copyText;
    } texts;
    QString title; ///< the window caption remembered as title

protected:
    friend class PlaybackControl;
    bool eventFilter(QObject* watched, QEvent* event) override;
    bool event(QEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    void buildWindow();
    void connectMenu();
    void restyleForTheme();
    void applyMenuTexts();
    void applySingleTexts();
    void closeSteps();
    bool startUpSteps();
    /// Opens the message, caption and language tables once; a failure shows
    /// 1/151 naming each file (with a built-in text when the messages are
    /// what is missing). False when one failed.
    bool lookupTablesReadable();
    /// Shows message g/n as an error box and ends the program.
    void endWith(MessageId message);
    bool fail(MessageId message);
    void endProgram();
    /// Locked write; an engine failure shows its text.
    bool store(const storage::Status& status);
    std::optional<QColor> dialogBackground() const;
    bool handleKey(QWidget* target, QKeyEvent* key);
    /// F1 in a dialog of the editor: its help page. False for other windows.
    bool dialogHelp(QWidget* target);
    /// Selects and opens the output device; message 1/3 when that fails.
    bool openOutput(int device);

    // Song command helpers (TForm1Song.cpp).
    void connectSongCommands();
    void connectWordTableCommands();
    /// Play, Stop, Continue and the manual assignment buttons (TForm1Play.cpp).
    void connectPlayback();
    void syncWorkspaceSettings();
    /// Shows a command's box and error; false when the command did not run.
    bool report(const song::CommandResult& result);
    /// A writing that went into the melody's track for want of a text channel:
    /// the melody channel becomes the text channel. The text saying so, or "".
    QString adoptTextChannel(const song::CommandResult& result);
    /// "N syllables written" for the list just written.
    QString writtenText() const;
    void showReadFaults(const core::ReadFaults& faults);
    void showFacts();
    void setSongCaption();
    void fillPanes();
    void mirrorListMarks();
    void setSpurnameEditable(bool editable);
    /// Open with `chooser` answering the song dialog: the questions, then the file.
    void openWith(song::SongFileChooser& chooser);
    void afterOpen();
    void afterWrite();
    void afterUndo();
    void afterClose();
    void informationBusy(std::string_view textKey, bool disableWindow);
    void informationIdle();
    /// Opening a song with no melody channel: the melody channel dialog with the
    /// song's suggestion; a chosen channel is stored as "MELODIE".
    std::optional<std::int32_t> proposeMelodyChannel(const song::MelodySuggestion& suggestion);
    /// Desktop helpers (TForm1Desktop.cpp).
    void rememberRecentSong(const QString& path);
    void forgetRecentSongs();
    void fillRecentMenu();
    void applyDesktopTexts();
    bool desktopOpenWaits() const;
    void openDesktopFiles();
    /// A song or (on tab 3) a lyric text dragged onto the window. True when taken.
    bool handleDrop(QObject* watched, QEvent* event);
    /// Tab switching helpers (TForm1Tabs.cpp).
    void goBack();
    void freezeDrawing(bool frozen);
    void setUpPlayerButtons(int index);
    void enterAssignmentTab();
    /// Undo helpers (TForm1Undo.cpp).
    void setUpListUndo();
    void readSnapSettings();
    void updateUndoItems();
    void afterListRestored();
    // Undo or redo one step of the list's history and show the rows it left.
    void walkHistory(bool (ListUndo::*step)(QString&));

    QString m_dataDir;
    Localizer m_localizer;
    std::unique_ptr<QtTranslations> m_qtTranslations;
    std::unique_ptr<Prompter> m_ownPrompter;
    Prompter* m_prompter;
    std::unique_ptr<DialogRunner> m_ownDialogs;
    DialogRunner* m_dialogs;
    std::unique_ptr<player::TMidiOutput> m_port;
    std::function<int()> m_screenWidth;
    Settings m_settings;
    storage::Table m_tempo;
    WorkspaceState m_state;
    std::unique_ptr<TMidi> m_song;
    std::unique_ptr<song::Workspace> m_workspace;
    std::unique_ptr<ListUndo> m_undo;
    core::PlaybackSetup m_playbackSetup;
    // Declared after the song and the workspace: it goes first.
    std::unique_ptr<PlaybackControl> m_play;
    player::KaraokeDisplay m_karaoke;
    std::unique_ptr<song::SongFileChooser> m_ownChooser;
    song::SongFileChooser* m_chooser = nullptr;
    /// Long commands show the information window; list marks drive the
    /// "Eintragen" and "rückgängig" buttons.
    class SongObserver : public song::WorkspaceObserver,
                         public lyrics::ListListener,
                         public song::MelodyChannelChooser {
    public:
        explicit SongObserver(TForm1& window) : m_window(window) {}
        void busy(std::string_view textKey, bool disableWindow) override {
            m_window.informationBusy(textKey, disableWindow);
        }
        void idle() override { m_window.informationIdle(); }
        void marksChanged() override { m_window.mirrorListMarks(); }
        std::optional<std::int32_t> chooseMelodyChannel(const song::MelodySuggestion& suggestion) override {
            return m_window.proposeMelodyChannel(suggestion);
        }

    private:
        TForm1& m_window;
    };
    std::unique_ptr<SongObserver> m_observer;
    bool m_drawingFrozen = false;
    std::mutex m_lyricLock;
    QTimer m_staffTimer;
    QCursor m_savedCursor;
    TForm5* m_info = nullptr;
    QString m_helpPage;
    bool m_firstActivationPending = false;
    int m_firstActivationRuns = 0;
    bool m_ended = false;
    bool m_closed = false;
    QStringList m_desktopFiles;
    /// The open song's file as it is on disk: the one opened, then the one saved.
    QString m_diskPath;
};

} // namespace versilla::app
