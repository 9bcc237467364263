// The song commands of the main window: open, write, undo, close, save, tempo,
// start time and the song name. The workspace runs each command; here its
// result becomes widget states, boxes and the window caption.
#include "app/TForm1.h"

#include "app/AssignmentTab.h"
#include "app/DialogRunner.h"
#include "app/KaraokeTab.h"
#include "app/ListUndo.h"
#include "app/LyricTextTab.h"
#include "app/MainMenu.h"
#include "app/PlayerPanel.h"
#include "app/ReadFaultText.h"
#include "app/SongFactsPanel.h"
#include "app/StaffTab.h"
#include "app/TForm5.h"
#include "app/TMidi.h"
#include "app/Text.h"
#include "app/Widgets.h"
#include "app/WordTableTab.h"
#include "app/WritingPanel.h"
#include "app/controls/TNumEditVelk.h"
#include "core/Prompter.h"
#include "core/TimeText.h"
#include "song/LyricForms.h"

#include <QAction>
#include <QComboBox>
#include <QFile>
#include <QFileInfo>
#include <QLineEdit>
#include <QLabel>
#include <QPushButton>
#include <QStringDecoder>
#include <QTextCursor>
#include <QTextEdit>

namespace versilla::app {

namespace {

constexpr int kTextTab = 2;  // "Text bearbeiten (&3)"
// Both indexes must match the page order of PageControl1. The desktop file keeps its own copy of
// kTextTab, which must stay equal to this one.
constexpr int kStaffTab = 4; // "Zuordnungstabelle grafisch bearbeiten (&5)"

QString timeText(std::int32_t ms) {
    return QString::fromStdString(core::MsToTimeText(ms));
}

// Before the save dialog shows, a text assignment in progress is ended.
class EndingAssignmentChooser : public song::SongFileChooser {
public:
    // The inner chooser is held by reference, so it must outlive this wrapper. Speichern1Click
    // builds both on its stack.
    EndingAssignmentChooser(song::SongFileChooser& inner, QPushButton* endAssignment)
        : m_inner(inner), m_end(endAssignment) {}
    std::optional<std::string> chooseSongToOpen(const std::string& preset) override {
        return m_inner.chooseSongToOpen(preset);
    }
    std::optional<std::string> chooseSaveName(const std::string& folder, const std::string& proposedName) override {
        // The assignment is ended by clicking its enabled cancel button. This happens only when a
        // save name is actually asked for.
        if (m_end->isEnabled()) m_end->click();
        return m_inner.chooseSaveName(folder, proposedName);
    }

private:
    song::SongFileChooser& m_inner;
    QPushButton* m_end;
};

// Remembers the file the user chose: the window names it as it is on disk,
// while the song keeps the name saving proposes (a ".kar" may become "….kar.mid").
class RecordingChooser : public song::SongFileChooser {
public:
    // m_chosen refers to the caller's string. It stays empty when the dialog gives no path, and
    // openWith reads it only after a successful open.
    RecordingChooser(song::SongFileChooser& inner, QString& chosen) : m_inner(inner), m_chosen(chosen) {}
    std::optional<std::string> chooseSongToOpen(const std::string& preset) override {
        std::optional<std::string> path = m_inner.chooseSongToOpen(preset);
        if (path) m_chosen = QString::fromStdString(*path);
        return path;
    }
    std::optional<std::string> chooseSaveName(const std::string& folder, const std::string& proposedName) override {
        return m_inner.chooseSaveName(folder, proposedName);
    }

private:
    song::SongFileChooser& m_inner;
    QString& m_chosen;
};

} // namespace

bool TForm1::songOpen() const {
    // With no workspace, this and the two checks below report false.
    return m_workspace && m_workspace->flags().songOpen;
}

bool TForm1::listChanged() const {
    return m_workspace && m_workspace->list().marks().listChanged;
}

bool TForm1::songUnsaved() const {
    return m_workspace && m_workspace->flags().songUnsaved;
}

void TForm1::connectSongCommands() {
    // The button and the menu item call the same handler.
    connect(Panel1->s1_oeffnen, &QPushButton::clicked, this, [this] { s1_oeffnenClick(); });
    connect(MainMenu1->Oeffnen1, &QAction::triggered, this, [this] { s1_oeffnenClick(); });
    connect(Panel1->s1_speichern, &QPushButton::clicked, this, [this] { Speichern1Click(); });
    connect(MainMenu1->Speichern1, &QAction::triggered, this, [this] { Speichern1Click(); });
    connect(MainMenu1->Schliessen1, &QAction::triggered, this, [this] { Schlieen1Click(); });
    connect(Panel9->s1_eintragen, &QPushButton::clicked, this, [this] { s1_eintragenClick(); });
    connect(Panel9->s1_rueckgaengig, &QPushButton::clicked, this, [this] { s5_rueckgaengigClick(); });
    connect(Panel1->s1_tempoauswahl, &QPushButton::clicked, this, [this] { s1_tempoauswahlClick(); });
    connect(Panel2->s1_st, &QPushButton::clicked, this, [this] { s1_stClick(); });
    // Only the user's edits count; the commands fill the field without a change.
    connect(Panel1->s1_spurname, &QLineEdit::textEdited, this, [this] { s1_spurnameChange(); });
    // The page control asks PageControl1Changing before it switches. changedByUser is connected so
    // that PageControl1Change runs on switches made by the user.
    PageControl1->canChange = [this](int index) { return PageControl1Changing(index); };
    connect(PageControl1, &PageControl::changedByUser, this, &TForm1::PageControl1Change);
}

void TForm1::syncWorkspaceSettings() {
    // The settings are rebuilt from the stored values and the window state before each command
    // that uses them, so a changed option takes effect at the next open, write, save or tempo
    // change.
    song::WorkspaceSettings settings;
    settings.melodie = static_cast<std::int32_t>(m_settings.integer("MELODIE"));
    settings.gleich = m_state.gleich;
    settings.textspur = static_cast<std::int32_t>(m_settings.integer("TEXTSPUR"));
    settings.runEvents = m_settings.boolean("RUNEVENTS");
    settings.copyright = m_state.copyright;
    settings.lyricKind = song::lyricKindOf(m_settings.integer("LIEDTEXT"));
    settings.sprache = static_cast<std::int32_t>(m_settings.integer("SPRACHE"));
    m_workspace->setSettings(settings);
}

void TForm1::applySettingsToWorkspace() {
    if (m_workspace) syncWorkspaceSettings();
}

QString TForm1::adoptTextChannel(const song::CommandResult& result) {
    // Without a channel taken from the melody, the result is an empty string and nothing is
    // stored.
    if (!result.textChannelFromMelody) return {};
    const int channel = *result.textChannelFromMelody;
    // Stored once: later writings and tempo changes find the channel set.
    if (store(m_settings.writeInteger("TEXTSPUR", channel))) applySettingsToWorkspace();
    // The confirmation carries the channel number, and it is returned even if storing the setting
    // failed.
    return confirmationText(182, {QString::number(channel)});
}

QString TForm1::writtenText() const {
    // Line-break rows are not counted. Example: 10 rows with 2 line breaks give 8 syllables.
    int syllables = 0;
    const lyrics::AssignmentList& list = m_workspace->list();
    for (int i = 0; i < list.rowCount(); ++i)
        if (!song::isLineBreakText(list.row(i).text)) ++syllables;
    return confirmationText(183, {QString::number(syllables)});
}

bool TForm1::report(const song::CommandResult& result) {
    // Notices are shown first, then the main message, then the engine error dialog. The result
    // tells the caller whether the command was done.
    for (const Refusal& notice : result.notices) showRefusal(*m_prompter, notice);
    if (result.message)
        showRefusal(*m_prompter, *result.message);
    if (!result.error.empty()) m_dialogs->showEngineError(this, QString::fromStdString(result.error));
    return result.done();
}

void TForm1::informationBusy(std::string_view textKey, bool disableWindow) {
    // Keys " 5text1" .. " 5text7": the number names the text of the window.
    const int n = textKey.empty() ? 0 : textKey.back() - '0';
    // The last character of the key is taken as a digit: " 5text3" gives 3, and an empty key gives
    // 0.
    m_info->showText(n);
    if (disableWindow) {
        // Disabling Panel10 also makes desktopOpenWaits hold back dropped files until
        // informationIdle enables it again.
        Panel10->setEnabled(false);
        MainMenu1->setEnabled(false);
    }
}

void TForm1::informationIdle() {
    m_info->hideText();
    // Always usable again, also after a command that failed half-way.
    Panel10->setEnabled(true);
    MainMenu1->setEnabled(true);
}

void TForm1::showFacts() {
    const song::SongFacts& facts = m_workspace->facts();
    Panel1->s1_spurname->setText(toQString(facts.songName));
    Panel1->s1_tempo->setText(QString::fromStdString(facts.tempoText()));
    Panel1->s1_taktart->setText(toQString(facts.taktart));
    Panel1->s1_dauer->setText(QString::fromStdString(facts.dauerText()));
    Panel1->s1_format->setText(QString::fromStdString(facts.formatText()));
}

void TForm1::setSongCaption() {
    // The caption names the file as found on disk (m_diskPath), not the name the song keeps for
    // saving.
    setWindowTitle(title + QStringLiteral(", Midifile: ") + m_diskPath);
}

void TForm1::fillPanes() {
    // The panes are rebuilt from the workspace's current song lyrics on each call.
    m_karaoke.setList(player::songLyricListOfTexts(m_workspace->songLyrics()));
    m_karaoke.fill();
    TabSheet1->showPanes(m_karaoke);
}

void TForm1::mirrorListMarks() {
    if (!m_workspace) return;
    // Write and undo share one state: they are enabled only when the list marks allow it, a song
    // is open and nothing is playing.
    const bool on = m_workspace->list().marks().writeUndoEnabled && songOpen() && !m_state.playing;
    Panel9->s1_eintragen->setEnabled(on);
    Panel9->s1_rueckgaengig->setEnabled(on);
    const bool afterWrite = std::string_view(m_workspace->undoHintKey()) == song::kUndoHintAfterWrite;
    Panel9->s1_rueckgaengig->setToolTip(afterWrite ? texts.undoHint2 : texts.undoHint1);
}

void TForm1::setSpurnameEditable(bool editable) {
    QLineEdit* name = Panel1->s1_spurname;
    name->setEnabled(editable);
    name->setReadOnly(!editable);
    // A read-only field gets the colour from m_state.readOnlyColour; an editable one is white.
    setFieldColour(name, editable ? QColor(Qt::white) : colourFromInt(m_state.readOnlyColour));
}

// ---- open ----------------------------------------------------------------------------

void TForm1::s1_oeffnenClick() {
    // The command is ignored during playback, as are the other song commands below.
    if (!m_workspace || m_state.playing) return;
    openWith(*m_chooser);
}

void TForm1::openWith(song::SongFileChooser& chooser) {
    syncWorkspaceSettings();
    QString chosen;
    RecordingChooser recording(chooser, chosen);
    const song::CommandResult result = m_workspace->open(*m_prompter, recording);
    // Read faults are shown even when the open does not complete.
    showReadFaults(result.faults);
    if (result.done()) {
        // The disk path changes only on success, so a cancelled dialog keeps the old caption and
        // recent list.
        m_diskPath = chosen;
        afterOpen();
    }
    // Messages come after afterOpen, so they appear over the window as already refreshed.
    report(result);
}

void TForm1::openSongFile(const std::string& path) {
    if (!m_workspace || m_state.playing) return;
    syncWorkspaceSettings();
    // This opens the path directly with no chooser. The path is stored as given, and
    // rememberRecentSong makes it absolute.
    const song::CommandResult result = m_workspace->openFile(path);
    showReadFaults(result.faults);
    if (result.done()) {
        m_diskPath = QString::fromStdString(path);
        afterOpen();
    }
    report(result);
}

// Before anything else the user learns that the file is damaged and what of it is lost.
void TForm1::showReadFaults(const core::ReadFaults& faults) {
    // With no faults, no box is shown.
    if (faults.empty()) return;
    Prompt prompt;
    prompt.message = MessageId{1, 100};
    prompt.appendText = readFaultLines(m_localizer, faults);
    prompt.icon = PromptIcon::Error;
    prompt.buttons = PromptButtons::Ok;
    prompt.defaultAnswer = Answer::Ok;
    m_prompter->ask(prompt);
}

void TForm1::afterOpen() {
    // A text assignment in progress ends with the song it belonged to.
    if (TabSheet5->s5_abbrechen->isEnabled()) TabSheet5->s5_abbrechen->click();
    // The caption is set before the recent list so that both use the new m_diskPath.
    setSongCaption();
    rememberRecentSong(m_diskPath);
    // The window returns to the first tab.
    PageControl1->setCurrentIndex(0);
    s1_liedtextinfo->setText(lyricKindsText());
    showFacts();
    fillPanes();

    // A fresh song: tab 4 rebuilds its assignment text from whatever tab 3 then holds.
    TabSheet4->clearCurrentFile();
    TabSheet5->forgetHandedText();
    Panel2->s1_startzeit->setText(timeText(0));
    Panel2->s1_aktzeit->clear();
    TabSheet2->s2_suchwort->clear();
    TabSheet2->s2_zielzeit->clear();
    TabSheet2->s2_schiebenzeit->clear();

    // With a song open, play, start time, tempo and save are enabled, while stop and continue wait
    // for playback.
    for (QWidget* on : {static_cast<QWidget*>(Panel2->s1_abspielen), static_cast<QWidget*>(Panel2->s1_st),
                        static_cast<QWidget*>(Panel1->s1_tempoauswahl), static_cast<QWidget*>(Panel1->s1_speichern)})
        on->setEnabled(true);
    for (QWidget* off : {static_cast<QWidget*>(Panel2->s1_stopp), static_cast<QWidget*>(Panel2->s1_weiter)})
        off->setEnabled(false);
    MainMenu1->Schliessen1->setEnabled(true);
    MainMenu1->Speichern1->setEnabled(true);
    mirrorListMarks();

    TabSheet4->s4_text->clear();
    TabSheet5->s5_text->clear();
    // The song name can be edited only when the song's format is 0.
    setSpurnameEditable(m_workspace->facts().format == 0);
    // "Text aus Midifile" without its question: the song's lyrics become the lyric text.
    TabSheet4->loadFromSong(m_karaoke.list(), false);

    // Staff view back to its first page and no octave shift.
    TabSheet6->resetView();
    // Multiselect off.
    TabSheet2->setMultiSelect(false);
    // The button now offers to switch multiselect on, matching the state just set.
    TabSheet2->s2_multiselect->setText(texts.multiselectOnCaption);
    TabSheet2->s2_multiselect->setToolTip(texts.multiselectOnHint);

    // The focus goes to Play, so the next key press can start playback.
    Panel2->s1_abspielen->setFocus();
    // Another song: its edits start a new history.
    m_undo->forget();
}

// ---- writing, undo ---------------------------------------------------------------------

void TForm1::s1_eintragenClick() {
    if (!m_workspace || !songOpen() || m_state.playing) return;
    syncWorkspaceSettings();
    // The settings are synced first because writing reads the text channel and the lyric kind.
    const song::CommandResult result = m_workspace->writeLyrics();
    if (result.done()) {
        afterWrite();
        const QString channel = adoptTextChannel(result);
        // The channel confirmation, when there is one, follows the syllable count after a middle
        // dot.
        confirm(channel.isEmpty() ? writtenText() : writtenText() + QStringLiteral("  \u00B7  ") + channel);
    }
    report(result);
}

void TForm1::afterWrite() {
    // Writing reads the list back: no step, the history stays.
    m_undo->rebase();
    // The kinds, facts and panes are read again because writing changed the song's lyrics.
    s1_liedtextinfo->setText(lyricKindsText());
    showFacts();
    fillPanes();
    // Play follows the tab rules: never on the lyric text tab.
    Panel2->s1_abspielen->setEnabled(PageControl1->currentIndex() != kTextTab);
    // Tempo and start time become usable and playback controls return to their stopped state.
    Panel1->s1_tempoauswahl->setEnabled(true);
    Panel2->s1_st->setEnabled(true);
    Panel2->s1_stopp->setEnabled(false);
    Panel2->s1_weiter->setEnabled(false);
    Panel2->s1_aktzeit->clear();
    TabSheet4->clearCurrentFile();
    mirrorListMarks();
    // Only a format-0 song has an editable name to take the focus.
    if (m_workspace->facts().format == 0) Panel1->s1_spurname->setFocus();
    if (TabSheet5->s5_abbrechen->isEnabled()) TabSheet5->s5_abbrechen->click();
    if (PageControl1->currentIndex() == kStaffTab) TabSheet6->draw(staff::kRedraw);
    // The tab 5 text keeps its cursor position but loses any selection.
    QTextCursor cursor = TabSheet5->s5_text->textCursor();
    cursor.clearSelection();
    TabSheet5->s5_text->setTextCursor(cursor);
}

void TForm1::s5_rueckgaengigClick() {
    if (!m_workspace || !songOpen() || m_state.playing) return;
    // Undo may ask its question through the prompter; a result that is not done changes no widget.
    const song::CommandResult result = m_workspace->undo(*m_prompter);
    if (result.done()) afterUndo();
    report(result);
}

void TForm1::afterUndo() {
    // Going back to the state last written is an edit of the list like any other.
    m_undo->commit(stepName(17));
    // The facts and panes show the state that was restored.
    showFacts();
    fillPanes();
    // The start time shown goes back to 0.
    Panel2->s1_startzeit->setText(timeText(0));
    if (TabSheet5->s5_abbrechen->isEnabled()) TabSheet5->s5_abbrechen->click();
    Panel2->s1_abspielen->setEnabled(PageControl1->currentIndex() != kTextTab);
    Panel2->s1_stopp->setEnabled(false);
    Panel2->s1_weiter->setEnabled(false);
    Panel2->s1_st->setEnabled(true);
    Panel1->s1_tempoauswahl->setEnabled(true);
    if (PageControl1->currentIndex() == kStaffTab) {
        // The staff shown takes the restored rows at once.
        TabSheet6->takeSnapshot();
        TabSheet6->draw(staff::kRedraw);
        // The list's staff refresh mark is cleared because the draw just done has already taken
        // the restored rows.
        m_workspace->list().marks().staffRefresh = false;
    }
    mirrorListMarks();
    // The name field gets the focus only when it is enabled, that is, for a format-0 song.
    if (Panel1->s1_spurname->isEnabled()) Panel1->s1_spurname->setFocus();
}

// ---- close --------------------------------------------------------------------------------

bool TForm1::Schlieen1Click() {
    // The method returns false when there is nothing to close or the user cancelled at the prompt,
    // and true once the song is closed.
    if (!m_workspace || !songOpen() || m_state.playing) return false;
    const song::CommandResult result = m_workspace->close(*m_prompter);
    // A cancel leaves the window exactly as it was.
    if (result.outcome == song::Outcome::Cancelled) return false;
    afterClose();
    report(result);
    return true;
}

void TForm1::afterClose() {
    m_karaoke.setList({});
    m_karaoke.clearPanes();
    TabSheet1->showPanes(m_karaoke);
    Panel1->s1_spurname->clear();
    setSpurnameEditable(false);
    for (QLineEdit* field : {Panel1->s1_taktart, Panel1->s1_dauer, Panel1->s1_format, Panel2->s1_startzeit,
                             Panel2->s1_aktzeit})
        field->clear();
    // With no song open, the tempo field shows 60.
    Panel1->s1_tempo->setText(QStringLiteral("60"));
    // Every song command is disabled until the next open.
    for (QWidget* off : {static_cast<QWidget*>(Panel2->s1_st), static_cast<QWidget*>(Panel1->s1_tempoauswahl),
                         static_cast<QWidget*>(Panel2->s1_abspielen), static_cast<QWidget*>(Panel2->s1_stopp),
                         static_cast<QWidget*>(Panel2->s1_weiter), static_cast<QWidget*>(Panel9->s1_eintragen),
                         static_cast<QWidget*>(Panel9->s1_rueckgaengig), static_cast<QWidget*>(Panel1->s1_speichern)})
        off->setEnabled(false);
    MainMenu1->Schliessen1->setEnabled(false);
    MainMenu1->Speichern1->setEnabled(false);
    s1_liedtextinfo->clear();
    setWindowTitle(title);
    PageControl1->setCurrentIndex(0);
    // The closed song's edit history is dropped.
    m_undo->forget();
}

// ---- save ----------------------------------------------------------------------------------

void TForm1::Speichern1Click() {
    if (!m_workspace || m_state.playing) return;
    syncWorkspaceSettings();
    // These snapshots let the code tell afterwards whether saving wrote the list or changed the
    // tempo.
    const bool changedBefore = listChanged();
    const std::int32_t bpmBefore = m_workspace->facts().shownBpm;
    EndingAssignmentChooser chooser(*m_chooser, TabSheet5->s5_abbrechen);
    const song::CommandResult result = m_workspace->save(*m_prompter, chooser, texts.copyText.toStdString());
    // Saving may have written the lyrics first (1/57) or put the opening tempo back (1/59).
    if (changedBefore && !listChanged()) afterWrite();
    // The channel is adopted even when the save itself failed.
    const QString channel = adoptTextChannel(result);
    if (songOpen()) showFacts();
    // When the shown tempo changed, continue is disabled.
    if (m_workspace->facts().shownBpm != bpmBefore) Panel2->s1_weiter->setEnabled(false);
    if (result.done()) {
        // After a save, the caption and the recent list take the saved path from the song's facts.
        m_diskPath = QString::fromStdString(m_workspace->facts().path);
        setSongCaption();
        rememberRecentSong(m_diskPath);
        const QString name = QFileInfo(QString::fromStdString(m_workspace->facts().path)).fileName();
        const QString saved = confirmationText(184, {name});
        confirm(channel.isEmpty() ? saved : saved + QStringLiteral("  \u00B7  ") + channel);
    } else if (!channel.isEmpty()) {
        // A failed save still reports the adopted channel.
        confirm(channel);
    }
    report(result);
}

// ---- tempo and start time ---------------------------------------------------------------------

void TForm1::s1_tempoauswahlClick() {
    if (!m_workspace || !songOpen() || m_state.playing) return;
    // "Several" means any count other than one, so an empty tempo list also counts as several.
    const bool several = m_workspace->tempoList().size() != 1;
    // The dialog checks each tempo the user enters against the workspace's refusal before
    // accepting it.
    const std::optional<int> chosen = m_dialogs->chooseTempo(
        this, *m_prompter, m_workspace->facts().shownBpm, several,
        [this](int bpm) { return m_workspace->tempoRefusal(bpm); });
    // A cancelled dialog changes nothing.
    if (!chosen) return;
    syncWorkspaceSettings();
    const song::CommandResult result = m_workspace->changeTempo(*chosen);
    if (result.done()) {
        Panel2->s1_weiter->setEnabled(false);
        // On the staff tab, the bar pointer is hidden.
        if (PageControl1->currentIndex() == kStaffTab) TabSheet6->s6_taktzeiger->hide();
        afterWrite();
        // Every step so far holds times of the old tempo: taking one back would
        // put rows where no note of the song is any more.
        m_undo->forget();
        // Only the channel is confirmed here; the tempo change itself gets no confirmation.
        const QString channel = adoptTextChannel(result);
        if (!channel.isEmpty()) confirm(channel);
    } else {
        // After a failed change, the facts are shown again so the fields show the tempo that was
        // kept.
        showFacts();
    }
    report(result);
}

void TForm1::s1_stClick() {
    if (!m_workspace || !songOpen() || m_state.playing) return;
    // The dialog starts at the current start time and is bounded by the song length.
    const std::optional<int> chosen = m_dialogs->chooseStartTime(this, *m_prompter, m_workspace->startTimeMs(),
                                                                 m_workspace->facts().songLengthMs);
    if (!chosen) return;
    // Setting the start time goes to the workspace directly, with no command result and no undo
    // step.
    m_workspace->setStartTime(*chosen);
    Panel2->s1_startzeit->setText(timeText(*chosen));
}

void TForm1::s1_spurnameChange() {
    if (!m_workspace || !songOpen()) return;
    // This runs only on the user's own edits, because textEdited is not emitted for setText.
    m_workspace->songNameChanged(fromQString(Panel1->s1_spurname->text()));
}

// ---- melody channel of a first open -------------------------------------------------------------

std::optional<std::int32_t> TForm1::proposeMelodyChannel(const song::MelodySuggestion& suggestion) {
    // Track names come as Windows-1252 or, in many songs, as UTF-8.
    const QByteArray raw = QByteArray::fromStdString(suggestion.trackName);
    // A strict UTF-8 decode is tried first. If hasError reports invalid bytes, the name is decoded
    // with toQString instead.
    QStringDecoder utf8(QStringDecoder::Utf8);
    QString name = utf8.decode(raw);
    if (utf8.hasError()) name = toQString(suggestion.trackName);
    name = name.trimmed();
    const QString channel = QString::number(suggestion.channel);
    // Which caption is used depends on whether there is a name: the channel goes into %1 and the
    // name into %2. An empty caption leaves the proposal empty.
    const QString pattern =
        m_localizer.caption(13, name.isEmpty() ? QStringLiteral("vorschlag") : QStringLiteral("vorschlagspur"));
    QString proposal;
    if (!pattern.isEmpty()) proposal = name.isEmpty() ? pattern.arg(channel) : pattern.arg(channel, name);

    // The information window of the opening steps aside while the dialog is open.
    m_info->hideText();
    // The information text is hidden while the dialog is open, and text 2 is shown again after it
    // closes.
    const std::optional<int> chosen = m_dialogs->proposeMelodyChannel(this, suggestion.channel, proposal);
    m_info->showText(2);
    // A cancelled dialog, or a value outside 1 to 16 (for example 17), gives no channel and leaves
    // the setting untouched.
    if (!chosen || *chosen < 1 || *chosen > 16) return std::nullopt;
    // The song takes the channel even when storing the setting fails (its box was shown).
    (void)store(m_settings.writeInteger("MELODIE", *chosen));
    // The chosen channel is returned whether or not storing it succeeded.
    return *chosen;
}

} // namespace versilla::app
