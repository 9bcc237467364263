/*
 * Runs Play, Stop and Continue for the window, drives the display from what the playback hook
 * hands over, and handles tap-based assignment of lyric syllables while the song plays. Play
 * prepares the hook, catches up silently to the start time, locks the window's controls and may
 * start a re-timing run. Stop silences the output, flushes the last display update, releases the
 * controls and records the stop position so Continue can resume from it. The hook's sink methods
 * store values in atomics or queue lambdas to this object, so every widget change happens on the
 * user-interface thread. Taps come through assignmentTap: they re-time existing rows while a run
 * is active and otherwise append new rows.
 */
#include "app/PlaybackControl.h"

#include "app/AssignmentTab.h"
#include "app/DialogRunner.h"
#include "app/KaraokeTab.h"
#include "app/ListUndo.h"
#include "app/PlayerPanel.h"
#include "app/SongFactsPanel.h"
#include "app/StaffTab.h"
#include "app/TForm1.h"
#include "app/TMidi.h"
#include "app/Text.h"
#include "app/Widgets.h"
#include "app/WordTableTab.h"
#include "app/WritingPanel.h"
#include "app/controls/TNumEditVelk.h"
#include "core/Prompter.h"
#include "core/TimeText.h"
#include "lyrics/AssignmentText.h"
#include "lyrics/Marks.h"
#include "player/TMidiOutput.h"
#include "song/AutoAssign.h"

#include <QAction>
#include <QApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QScrollBar>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextEdit>

#include <algorithm>
#include <exception>
#include <limits>

namespace versilla::app {

namespace {

// Zero-based indices of PageControl1 that activePage and the display path test; any other index,
// such as 2, plays as the Text page.
constexpr int kKaraokeTab = 0;
constexpr int kWordTab = 1;
constexpr int kAssignTab = 3;
constexpr int kStaffTab = 4;
// Minimum spacing between display updates; 16 ms allows at most about 62 updates per second.
constexpr int kFrameMs = 16;

// Controls that are off while the song plays and on again after Stop.
const char* const kLockedControls[] = {
    "s1_st", "s1_tempoauswahl", "s1_oeffnen", "s1_speichern",
    "Datei1", "Bearbeiten1", "Info1",
    "s2_zs", "s2_lz", "s2_alsstartzeit", "s2_multiselect", "s2_kopieren", "s2_verschieben",
    "s2_neuanlage", "s2_loeschen", "wwDBGrid2", "s2_zielzeit", "s2_schiebenzeit", "wwRecordViewPanel1",
    "s2_blockloeschen", "s2_vomanfang", "s2_abposition", "s2_ersetzen", "s2_suchwort",
    "Panel8", "s5_loeschen", "s5_zeit", "s5_auto", "s5_synchro", "s5_grid", "wwDBNavigator1",
    "s6_abAnfang", "s6_seiterueck", "s6_zeilerueck", "s6_zeilevor", "s6_seitevor", "s6_zumEnde", "s6_auto",
};

// Formats a play time in milliseconds for the time labels, using core::MsToTimeText.
QString timeText(std::int32_t ms) {
    return QString::fromStdString(core::MsToTimeText(ms));
}

} // namespace

PlaybackControl::PlaybackControl(TForm1& window, TMidi& song)
    : m_window(window), m_song(song), m_hook(&window.port(), *this) {
    // Single-shot, so a delayed display update fires once per start, and displayUpdate can use
    // isActive to tell whether one is still pending.
    m_frameTimer.setSingleShot(true);
    connect(&m_frameTimer, &QTimer::timeout, this, [this] { runDisplayUpdate(); });
    m_song.setHook(&m_hook);
}

PlaybackControl::~PlaybackControl() {
    // Ends the playback thread (waiting for a step in progress), so the hook is
    // not running when it goes.
    m_song.ShutdownPlayback();
    // The playback thread has already ended, so clearing the hook here leaves the song with no
    // pointer to the member hook that is about to be destroyed.
    m_song.setHook(nullptr);
}

player::PlayPage PlaybackControl::activePage() const {
    // Maps the visible tab to the hook's page; any tab not listed falls through to Text.
    switch (m_window.PageControl1->currentIndex()) {
    case kKaraokeTab: return player::PlayPage::Karaoke;
    case kWordTab: return player::PlayPage::Words;
    case kAssignTab: return player::PlayPage::Assign;
    case kStaffTab: return player::PlayPage::Staff;
    default: return player::PlayPage::Text;
    }
}

// ---- lock-down ---------------------------------------------------------------------

void PlaybackControl::setLockedControls(bool enabled) {
    // Controls are looked up by object name, and a name with no matching widget is skipped. The
    // Save menu item is a QAction, so it is looked up separately.
    for (const char* name : kLockedControls)
        if (QWidget* widget = m_window.findChild<QWidget*>(QLatin1String(name))) widget->setEnabled(enabled);
    if (QAction* save = m_window.findChild<QAction*>(QStringLiteral("Speichern1"))) save->setEnabled(enabled);
}

// With play true, this disables the locked controls, Play and Continue, and enables the tap button
// s5_eintragen. With play false, it reverses that and disables Stop. The Eintragen and Undo
// buttons of Panel9 come back only when the list has changed. Play enables Stop itself after this
// call.
void PlaybackControl::lockDown(bool play) {
    PlayerPanel& player = *m_window.Panel2;
    AssignmentTab& assign = *m_window.TabSheet5;
    setLockedControls(!play);
    player.s1_abspielen->setEnabled(!play);
    player.s1_weiter->setEnabled(!play);
    m_window.Panel9->s1_eintragen->setEnabled(!play && m_window.listChanged());
    m_window.Panel9->s1_rueckgaengig->setEnabled(!play && m_window.listChanged());
    assign.s5_eintragen->setEnabled(play);
    m_window.m_state.manualMode = play;
    if (play) {
        m_window.setSpurnameEditable(false);
    } else {
        player.s1_stopp->setEnabled(false);
        // Editable exactly when writing puts the name into the song.
        m_window.setSpurnameEditable(m_window.m_workspace->facts().format == 0);
        assign.s5_text->setEnabled(true);
        emit staffControlsReleased();
    }
}

void PlaybackControl::prepareTextLyrics() {
    // Rebuilt on every Play and Continue from the current song and tempo list.
    m_hook.setTextLyrics(player::PlaybackHook::softKaraokeLyrics(m_song, m_window.m_workspace->tempoList()));
}

// ---- Play, Stop, Continue ----------------------------------------------------------

bool PlaybackControl::outputReady() {
    if (m_window.port().isOpen()) return true;
    // After a failed device change: say why nothing plays and where to choose.
    Prompt notice;
    notice.message = MessageId{1, 181};
    notice.icon = PromptIcon::Information;
    m_window.prompter().ask(notice);
    return false;
}

void PlaybackControl::s1_abspielenClick() {
    // A second Play while playing, or Play without a song, does nothing.
    if (m_window.m_state.playing || !m_window.songOpen()) return;
    if (!outputReady()) return;
    song::Workspace& workspace = *m_window.m_workspace;
    const int tab = m_window.PageControl1->currentIndex();
    const player::PlayPage page = activePage();
    m_hook.preparePlay(page);
    prepareTextLyrics();
    const std::int32_t startTime = workspace.startTimeMs();
    // When the start time lies past the song's end, the hook is already prepared, but nothing
    // plays and message 1/21 explains why.
    if (workspace.facts().songLengthMs < startTime) {
        Prompt notice;
        notice.message = MessageId{1, 21};
        notice.icon = PromptIcon::Information;
        m_window.prompter().ask(notice);
        return;
    }
    m_latestTime.store(0);
    m_window.TabSheet2->setMultiSelect(false);
    // The word table's current row names where re-timing starts on tab 2.
    const int wordRow = tab == kWordTab ? workspace.list().currentPosition() : -1;
    // Moving to the first row changes the current position, which is why wordRow was read before
    // this step; the hook's advanceCursor calls then step forward from this row.
    workspace.list().first();
    m_hook.setSoundOn(false);
    m_hook.setBpmOffset(workspace.facts().bpmOffset);
    // Playing is set before the catch-up, so hand-overs during it are not dropped by checks on the
    // playing state.
    m_window.m_state.playing = true;
    QApplication::setOverrideCursor(Qt::WaitCursor);

    m_window.m_karaoke.play();
    m_window.TabSheet1->showPanes(m_window.m_karaoke);
    m_startTick = song::msToTicks(workspace.tempoList(), startTime);
    m_window.setSpurnameEditable(false);

    // On tab 1 the panes show nothing of the catch-up: their drawing resumes with
    // the first lyric at or after the start tick. (Holding back the whole
    // top-level window is not reliably undone on every window system.)
    m_drawingSuspended = false;
    if (tab == kKaraokeTab && m_window.TabSheet1->updatesEnabled()) {
        m_window.TabSheet1->setUpdatesEnabled(false);
        m_drawingSuspended = true;
    }
    // Lyrics, a display update flag or a pending frame timer left from an earlier run would
    // otherwise show stale text at the start of this one.
    m_hook.pending().clear();
    m_hook.clearDisplayUpdate();
    m_frameTimer.stop();
    // Only the karaoke, word and staff tabs receive display updates.
    m_displayActive = tab == kKaraokeTab || tab == kWordTab || tab == kStaffTab;
    if (tab == kStaffTab) emit staffPlayStarting(m_startTick);

    // Catch-up with sound off: tempo, time signature, panes and the word
    // table's cursor reach the start position.
    if (!workspace.tempoList().empty())
        m_hook.applyTempo(m_song, static_cast<std::uint32_t>(std::max(workspace.tempoList().front().tempo, 0)));
    // Starts the player, halts it, plays up to the start tick and time, halts again, then
    // continues from that position. Sound is switched on only after this sequence.
    m_song.StartPlay();
    m_song.StopPlay();
    m_song.PlayUpTo(m_startTick, startTime);
    // With no karaoke lyrics, no lyric event ever arrives to resume drawing, so drawing resumes
    // right away.
    if (m_window.m_karaoke.list().empty()) resumeDrawing();
    m_song.StopPlay();
    m_song.ContinuePlay();
    m_hook.setSoundOn(true);

    QApplication::restoreOverrideCursor();
    // The controls are locked only after the catch-up, while the wait cursor no longer shows.
    lockDown(true);
    if (tab == kStaffTab) {
        StaffTab& staff = *m_window.TabSheet6;
        // lockDown just disabled this button, and click() does nothing on a disabled button, so it
        // is enabled briefly so that the staff view jumps to its start.
        staff.s6_abAnfang->setEnabled(true);
        staff.s6_abAnfang->click();
        for (QWidget* w : {static_cast<QWidget*>(staff.s6_abAnfang), static_cast<QWidget*>(staff.s6_seiterueck),
                           static_cast<QWidget*>(staff.s6_zeilerueck), static_cast<QWidget*>(staff.s6_zeilevor),
                           static_cast<QWidget*>(staff.s6_seitevor), static_cast<QWidget*>(staff.s6_zumEnde),
                           static_cast<QWidget*>(staff.s6_auto)})
            w->setEnabled(false);
        staff.s6_taktzeiger->show();
    }
    if (tab == kAssignTab) manualStartSteps();
    startRetime(tab, wordRow);
    m_window.TabSheet2->s2_zielzeit->clear();
    // On tabs with lyrics, Stop stays off until the first display update enables it in
    // runDisplayUpdate. With no lyrics, or on the assignment tab, it is available at once.
    m_window.Panel2->s1_stopp->setEnabled(m_window.m_karaoke.list().empty() || tab == kAssignTab);
}

void PlaybackControl::s1_stoppClick() {
    // Calling Stop while nothing plays does nothing.
    if (!m_window.m_state.playing) return;
    m_song.StopPlay();
    // A step already under way may still hand events over: they must not sound
    // after the notes were silenced, or a note would hang.
    m_hook.setSoundOn(false);
    m_window.port().allSoundOff();
    // What was handed over before the stop is still shown, so Continue goes on
    // from a display that matches the play position.
    flushDisplayUpdate();
    m_displayActive = false;
    m_frameTimer.stop();
    // A stop before the first lyric after the start would otherwise leave the
    // window without drawing.
    resumeDrawing();
    // Not playing any more before the controls are released: the staff view
    // then sets its paging buttons for the page shown.
    m_window.m_state.playing = false;
    lockDown(false);
    // Continue becomes allowed here. Song end, send failure, Abbrechen and a refused Play start
    // are the cases that take it away again.
    m_window.m_workspace->setContinueAllowed(true);
    const int tab = m_window.PageControl1->currentIndex();
    m_window.m_state.stopTab = tab;
    // The play position at the stop is stored with the stop tab and written to the time label and
    // to the word table's target time field in milliseconds.
    const std::int32_t now = m_song.GetPlayMs();
    m_window.m_state.stopTime = now;
    m_window.Panel2->s1_aktzeit->setText(timeText(now));
    m_window.TabSheet2->s2_zielzeit->setText(QString::number(now));
    // The word grids may no longer append rows. A re-timing run is left as it was, so its taps go
    // on after Continue.
    m_appendAllowed = false;
    if (tab == kAssignTab) m_window.TabSheet5->s5_abbrechen->setEnabled(true);
    // The taps of this play are one step.
    m_window.listUndo().endRun(m_window.stepName(m_runRetimed ? 10 : 11));
    m_runRetimed = false;
    m_window.updateUndoItems();
}

void PlaybackControl::s1_weiterClick() {
    // Continue needs a song, the stopped state and the workspace's continueAllowed flag.
    if (m_window.m_state.playing || !m_window.songOpen() || !m_window.m_workspace->flags().continueAllowed) return;
    if (!outputReady()) return;
    const int tab = m_window.PageControl1->currentIndex();
    // Unlike Play, there is no catch-up and the assignment cursor stays where it is. The song
    // resumes from where StopPlay left it.
    m_hook.prepareContinue(activePage());
    prepareTextLyrics();
    m_hook.pending().clear();
    m_hook.clearDisplayUpdate();
    m_displayActive = tab == kKaraokeTab || tab == kWordTab || tab == kStaffTab;
    m_window.TabSheet2->setMultiSelect(false);
    m_hook.setSoundOn(true);
    m_song.ContinuePlay();
    lockDown(true);
    m_window.Panel2->s1_stopp->setEnabled(true);
    // Playing is set after lockDown here, whereas Play sets it before its catch-up.
    m_window.m_state.playing = true;
    if (tab == kAssignTab) {
        m_window.Panel2->setFocus();
        m_appendAllowed = true;
    }
    m_window.TabSheet2->s2_zielzeit->clear();
}

void PlaybackControl::stopForClose() {
    if (m_window.m_state.playing) s1_stoppClick();
    // Stops the player even when the window did not consider it playing.
    m_song.StopPlay();
}

void PlaybackControl::resumeDrawing() {
    // Only undoes a suspension that Play set up on the karaoke tab; update() then repaints the
    // panes that were held back.
    if (!m_drawingSuspended) return;
    m_drawingSuspended = false;
    m_window.TabSheet1->setUpdatesEnabled(true);
    m_window.TabSheet1->update();
}

void PlaybackControl::endAtSongEnd() {
    if (!m_window.m_state.playing) return;
    s1_stoppClick();
    // After the song ends there is nothing to continue from, so Continue is disabled.
    m_window.Panel2->s1_weiter->setEnabled(false);
    m_window.m_workspace->setContinueAllowed(false);
    // The Stop above enabled Abbrechen on the assignment tab, and this ends that manual assignment
    // as well.
    if (m_window.TabSheet5->s5_abbrechen->isEnabled()) s5_abbrechenClick();
    StaffTab& staff = *m_window.TabSheet6;
    staff.s6_taktzeiger->hide();
    // The staff view shows its last page with the bar pointer hidden.
    staff.s6_zumEnde->click();
}

void PlaybackControl::stopAfterFailure() {
    if (!m_window.m_state.playing) return;
    s1_stoppClick();
    m_window.Panel2->s1_weiter->setEnabled(false);
    m_window.m_workspace->setContinueAllowed(false);
    Prompt error;
    // Message 1/23 reports the failure, and Continue stays off.
    error.message = MessageId{1, 23};
    error.icon = PromptIcon::Error;
    m_window.prompter().ask(error);
}

// ---- what the hook hands over ---------------------------------------------------------

void PlaybackControl::showTime(std::int32_t ms) {
    // The latest time is always stored. Only the first call since the last queued display queues a
    // new one, so a burst of times costs one label update.
    m_latestTime.store(ms);
    if (m_timeQueued.exchange(true)) return;
    QMetaObject::invokeMethod(
        this,
        [this] {
            // The flag is cleared before the time is read, so a time stored after the read queues
            // a fresh call. The label is only written while playing, which keeps a late call from
            // overwriting the stop time set by Stop.
            m_timeQueued.store(false);
            if (m_window.m_state.playing) m_window.Panel2->s1_aktzeit->setText(timeText(m_latestTime.load()));
        },
        Qt::QueuedConnection);
}

void PlaybackControl::advanceCursor() {
    // fetch_add returns the earlier count, so only the step from 0 to 1 queues a call.
    if (m_advances.fetch_add(1) != 0) return;
    QMetaObject::invokeMethod(
        this,
        [this] {
            lyrics::AssignmentList& list = m_window.m_workspace->list();
            // Steps the cursor once for every advance collected so far. For example, three
            // advances before the user-interface thread runs give one queued call and three calls
            // to next().
            for (int n = m_advances.exchange(0); n > 0; --n) list.next();
        },
        Qt::QueuedConnection);
}

void PlaybackControl::showTempo(std::int32_t bpm) {
    // The value is captured by copy, so the queued call needs no shared state.
    QMetaObject::invokeMethod(
        this, [this, bpm] { m_window.Panel1->s1_tempo->setText(QString::number(bpm)); }, Qt::QueuedConnection);
}

void PlaybackControl::showTimeSignature(int numerator, int denominator) {
    QMetaObject::invokeMethod(
        this,
        [this, numerator, denominator] {
            m_window.Panel1->s1_taktart->setText(QStringLiteral("%1/%2").arg(numerator).arg(denominator));
        },
        Qt::QueuedConnection);
}

void PlaybackControl::displayUpdate() {
    QMetaObject::invokeMethod(
        this,
        [this] {
            // A running frame timer will run the update itself, so no second update is started.
            if (m_frameTimer.isActive()) return;
            // When no update has run yet, the time counts as a full frame. For example, a last
            // update 10 ms ago starts the timer for the remaining 6 ms.
            const qint64 since = m_sinceUpdate.isValid() ? m_sinceUpdate.elapsed() : kFrameMs;
            if (since >= kFrameMs)
                runDisplayUpdate();
            else
                m_frameTimer.start(static_cast<int>(kFrameMs - since));
        },
        Qt::QueuedConnection);
}

void PlaybackControl::songEnded() {
    // The stop runs on the user-interface thread, never on the playback thread that reports the
    // end.
    QMetaObject::invokeMethod(this, [this] { endAtSongEnd(); }, Qt::QueuedConnection);
}

void PlaybackControl::sendFailed() {
    QMetaObject::invokeMethod(this, [this] { stopAfterFailure(); }, Qt::QueuedConnection);
}

// ---- display update -------------------------------------------------------------------

void PlaybackControl::flushDisplayUpdate() {
    m_frameTimer.stop();
    // Stops the timer first, so the pending update runs now and not a second time when the timer
    // fires.
    runDisplayUpdate();
}

void PlaybackControl::runDisplayUpdate() {
    // Runs nothing unless the display path is active and the hook reports a pending update, which
    // it takes.
    if (!m_displayActive || !m_hook.takeDisplayUpdate()) return;
    // Restarts the frame measurement that displayUpdate compares against kFrameMs.
    m_sinceUpdate.start();
    if (activePage() == player::PlayPage::Staff) {
        // The staff view gets the tick of the last event played and whether sound is on, so it can
        // tell the catch-up apart.
        emit staffCursorUpdate(m_hook.pending().lastEventTick(), m_hook.soundOn());
    } else {
        karaokeUpdate();
    }
    if (m_window.m_state.playing) m_window.Panel2->s1_stopp->setEnabled(true);
}

void PlaybackControl::karaokeUpdate() {
    // Takes all pending lyrics at once, so texts that arrived between frames are drawn together.
    player::PendingLyrics::Taken taken = m_hook.pending().takeAll();
    // Drawing resumes with the first event at or after the start tick, even when that event
    // carries no text.
    if (m_drawingSuspended && taken.lastEventTick >= m_startTick) resumeDrawing();
    if (taken.texts.empty()) return;
    m_window.m_karaoke.update(taken.texts);
    m_window.TabSheet1->showPanes(m_window.m_karaoke);
}

// ---- manual assignment ----------------------------------------------------------------

void PlaybackControl::askUntilYes(int number) {
    Prompt box;
    box.message = MessageId{1, number};
    box.icon = PromptIcon::Error;
    box.buttons = PromptButtons::YesNo;
    box.defaultAnswer = Answer::No;
    // Repeats the question until Yes is chosen; any other answer asks again.
    while (m_window.prompter().ask(box) != Answer::Yes) {
    }
}

void PlaybackControl::manualStartSteps() {
    AssignmentTab& assign = *m_window.TabSheet5;
    try {
        assign.s5_abbrechen->setEnabled(false);
        m_window.Panel2->s1_anzeigetext->show();
        lyrics::AssignmentList& list = m_window.m_workspace->list();
        // Marks the manual assignment as shown; Abbrechen clears this mark again.
        list.marks().manualAssignmentShown = true;
        const QTextCursor cursor = assign.s5_text->textCursor();
        if (cursor.hasSelection()) {
            const std::string& text = assign.textState().text();
            // With text selected, taps start after the selection. Without a selection, they start
            // at the beginning of the text.
            assign.textState().setNextPosition(lyrics::positionAfterSelection(text, cursor.selectionStart()));
            // The caret's line becomes the eighth visible line.
            const int line = cursor.block().blockNumber();
            if (line >= 8) {
                QScrollBar* bar = assign.s5_text->verticalScrollBar();
                bar->setValue(0);
                const int lineHeight = assign.s5_text->fontMetrics().lineSpacing();
                bar->setValue((line - 7) * lineHeight);
            }
        } else {
            assign.textState().setNextPosition(0);
        }
        // Starts the scrolling toggle so that the first qualifying syllable in showSyllable
        // scrolls.
        m_scrollToggle = true;
        m_appendAllowed = true;
    } catch (const std::exception&) {
        // Any standard exception during the setup leads to message 121, repeated until the user
        // answers Yes.
        askUntilYes(121);
    }
}

void PlaybackControl::showSyllable(int start, int length) {
    QTextEdit* edit = m_window.TabSheet5->s5_text;
    // characterCount includes the closing paragraph separator, so subtracting 1 gives the last
    // valid cursor position; an empty document yields 0.
    const int end = std::max(0, edit->document()->characterCount() - 1);
    start = std::clamp(start, 0, end);
    QTextCursor cursor = edit->textCursor();
    cursor.setPosition(start);
    // The end is clamped to lie between start and the document's end, so the selection never runs
    // backwards or past the text.
    cursor.setPosition(std::clamp(start + length, start, end), QTextCursor::KeepAnchor);
    edit->setTextCursor(cursor);
    // Every second syllable that starts a line from the eighth line on scrolls
    // the text one line, so the sung line stays in view.
    const int line = cursor.block().blockNumber();
    const int column = cursor.position() - cursor.block().position();
    // When the column of the selection end equals the length, the syllable starts at its line's
    // beginning; this holds only when the end was not clamped.
    if (line >= 8 && length == column) {
        if (m_scrollToggle) {
            QScrollBar* bar = edit->verticalScrollBar();
            bar->setValue(bar->value() + edit->fontMetrics().lineSpacing());
        }
        m_scrollToggle = !m_scrollToggle;
    }
}

void PlaybackControl::startRetime(int tab, int wordRow) {
    // Any earlier run is ended first, which also restores the indicator text.
    endRetime();
    m_runRetimed = false;
    const std::vector<lyrics::Row> rows = m_window.m_workspace->list().rows();
    const std::vector<int> syllables = song::syllablePositions(rows);
    if (syllables.empty()) return;
    lyrics::AssignmentTextState& state = m_window.TabSheet5->textState();
    // Elsewhere the run follows the assignment text: without one, taps go on as before.
    if (!(tab == kWordTab && wordRow >= 0) && state.text().empty()) return;
    int index = 0;
    if (tab == kWordTab && wordRow >= 0) {
        // Finds the first syllable whose row is at or after the word table's row. For example,
        // syllable rows {0, 2, 5} and wordRow 3 give index 2.
        index = static_cast<int>(std::lower_bound(syllables.begin(), syllables.end(), wordRow) - syllables.begin());
        // The assignment text follows, so taps past the last row append the right syllable.
        if (!state.text().empty()) state.setNextPosition(lyrics::positionOfSyllable(state.text(), index));
    } else {
        index = lyrics::syllableIndexAt(state.text(), lyrics::leadingSkip(state.text(), state.nextPosition()));
    }
    // Past the last syllable row no run starts, and taps append instead.
    if (index >= static_cast<int>(syllables.size())) return; // taps append
    m_retime.emplace(index);
    std::string syllable = rows[static_cast<std::size_t>(syllables[static_cast<std::size_t>(index)])].text;
    // Strips a trailing kNoSpace marker so the indicator shows the bare syllable.
    if (!syllable.empty() && syllable.back() == lyrics::kNoSpace) syllable.pop_back();
    QLabel* indicator = m_window.Panel2->s1_anzeigetext;
    // Saves the indicator's own text, which endRetime restores.
    m_indicatorText = indicator->text();
    QString text = m_window.localizer().message(21, 2).text;
    // When message 21/2 has no text, the syllable is shown alone.
    if (text.isEmpty()) text = QStringLiteral("%1");
    indicator->setText(text.arg(toQString(syllable)));
}

void PlaybackControl::endRetime() {
    if (!m_retime) return;
    m_retime.reset();
    if (!m_indicatorText.isNull()) m_window.Panel2->s1_anzeigetext->setText(m_indicatorText);
    m_indicatorText = QString();
}

bool PlaybackControl::retimeTap(std::int32_t playMs) {
    AssignmentTab& assign = *m_window.TabSheet5;
    lyrics::AssignmentTextState& state = assign.textState();
    const std::string& text = state.text();
    song::Workspace& workspace = *m_window.m_workspace;
    const WorkspaceState& settings = m_window.m_state;
    // A melody note for snapping is passed only while snapping is on.
    const song::RetimeTap tap = m_retime->tap(workspace.list(), workspace.tempoList(), playMs,
                                              settings.snap ? &workspace.melodyNotes() : nullptr,
                                              settings.snapToleranceMs);
    switch (tap.kind) {
    case song::RetimeTap::Kind::Retimed: {
        // s5_text shows the syllable just timed; line breaks alone are passed over.
        int position = state.nextPosition();
        if (!assign.s5_text->textCursor().hasSelection()) position = lyrics::leadingSkip(text, position);
        lyrics::SyllableStep step = lyrics::syllableStep(text, position);
        // Skips steps that write no syllable row. The loop stops at the end of the text or when a
        // step does not advance, so it cannot loop forever.
        while (!step.text.empty() && !lyrics::writesSyllableRow(step) && step.nextPosition > position) {
            position = step.nextPosition;
            step = lyrics::syllableStep(text, position);
        }
        state.setNextPosition(step.nextPosition);
        if (!step.text.empty()) showSyllable(step.selStart, step.selLength);
        m_runRetimed = true;
        return true;
    }
    case song::RetimeTap::Kind::Refused:
        // A refused tap is used up: the refusal is shown and nothing is appended.
        if (tap.refusal) showRefusal(m_window.prompter(), *tap.refusal);
        return true;
    case song::RetimeTap::Kind::PastEnd:
        // Past the last row the run ends, and returning false lets assignmentTap append the
        // syllable.
        endRetime();
        return false;
    }
    return false;
}

void PlaybackControl::assignmentTap(std::int32_t playMs) {
    // Only a tap the run did not use up falls through to appending.
    if (m_retime && retimeTap(playMs)) return;
    AssignmentTab& assign = *m_window.TabSheet5;
    lyrics::AssignmentTextState& state = assign.textState();
    const std::string& text = state.text();
    // Leading characters are skipped only when no text is selected, so a selection starts exactly
    // where it begins.
    const bool leadingSkip = !assign.s5_text->textCursor().hasSelection();
    int position = state.nextPosition();
    if (leadingSkip) position = lyrics::leadingSkip(text, position);
    const lyrics::SyllableStep step = lyrics::syllableStep(text, position);
    state.setNextPosition(step.nextPosition);
    showSyllable(step.selStart, step.selLength);
    lyrics::AssignmentList& list = m_window.m_workspace->list();
    song::Workspace& workspace = *m_window.m_workspace;
    std::optional<Refusal> refusal;
    // A tap near a melody note lands on its tick (after the last row, so rows keep their order).
    std::optional<song::SnappedTime> snapped;
    if (m_window.m_state.snap && lyrics::writesAnyRow(step)) {
        const int last = list.rowCount() - 1;
        // Snapping may only land after the last row's tick; with no rows, the lowest int32 value
        // places no limit.
        const std::int32_t after = last >= 0 ? list.row(last).gesticks : std::numeric_limits<std::int32_t>::min();
        song::SnappedTime landed = song::snapTime(workspace.melodyNotes(), workspace.tempoList(), playMs,
                                                  m_window.m_state.snapToleranceMs, after);
        if (landed.note) snapped = landed;
    }
    if (snapped) {
        // The tick stays the note's own: stored as the system's write.
        lyrics::ListMarks& marks = list.marks();
        const bool bulk = marks.bulkUpdate;
        // The bulk update mark is set just for this write and then put back to its earlier value,
        // not simply cleared.
        marks.bulkUpdate = true;
        refusal = song::writeSyllableRows(list, step, snapped->ms, snapped->tick, 0);
        marks.bulkUpdate = bulk;
    } else {
        refusal = song::writeSyllableRows(list, step, playMs, std::nullopt, 0);
    }
    if (refusal) {
        showRefusal(m_window.prompter(), *refusal);
        // After a refusal, message 120 is repeated until the user answers Yes.
        askUntilYes(120);
    }
}

bool PlaybackControl::manualKey(QKeyEvent* key) {
    // Keypad and Shift are ignored, so Shift+Space still taps. Ctrl or Alt with Space is neither a
    // tap nor used up.
    const Qt::KeyboardModifiers mods = key->modifiers() & ~(Qt::KeypadModifier | Qt::ShiftModifier);
    if (key->key() == Qt::Key_Space || key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) {
        if (mods != Qt::NoModifier) return false;
        // The play time of the moment the key came in.
        assignmentTap(m_song.GetPlayMs());
        return true;
    }
    // Typed characters go nowhere while taps are taken; shortcuts still work.
    return mods == Qt::NoModifier && !key->text().isEmpty() && key->text().at(0).isPrint();
}

void PlaybackControl::s5_abbrechenClick() {
    endRetime();
    m_window.TabSheet5->s5_abbrechen->setEnabled(false);
    // Hides the indicator and takes away Continue, so the stopped assignment cannot resume.
    m_window.Panel2->s1_anzeigetext->hide();
    m_window.m_workspace->list().marks().manualAssignmentShown = false;
    m_window.Panel2->s1_weiter->setEnabled(false);
    m_window.m_workspace->setContinueAllowed(false);
}

void PlaybackControl::s5_loeschenClick() {
    lyrics::AssignmentList& list = m_window.m_workspace->list();
    // The question appears only when rows exist. If zap fails, its status message is shown as an
    // engine error.
    if (list.rowCount() > 0) {
        Prompt question;
        question.message = MessageId{1, 37};
        question.icon = PromptIcon::Question;
        question.buttons = PromptButtons::YesNo;
        question.defaultAnswer = Answer::No;
        if (m_window.prompter().ask(question) == Answer::Yes) {
            const storage::Status status = list.zap();
            if (!status) m_window.dialogs().showEngineError(&m_window, QString::fromStdString(status.message()));
        }
    }
    // The list is marked as changed and the buttons are set whatever the answer was, and also when
    // the list was already empty.
    list.marks().listChanged = true;
    m_window.Panel9->s1_eintragen->setEnabled(false);
    m_window.Panel9->s1_rueckgaengig->setEnabled(true);
}

void PlaybackControl::s5_zeitClick() {
    lyrics::AssignmentList& list = m_window.m_workspace->list();
    const int pos = list.currentPosition();
    // Does nothing when the current position is not a valid row.
    if (pos < 0 || pos >= list.rowCount()) return;
    const std::int32_t ms = list.row(pos).zeit;
    m_window.m_workspace->setStartTime(ms);
    m_window.Panel2->s1_startzeit->setText(timeText(ms));
}

} // namespace versilla::app
