#pragma once
#include "player/PlaybackHook.h"

#include <QElapsedTimer>
#include <QObject>
#include <QTimer>

#include "song/Retime.h"

#include <QString>

#include <atomic>
#include <cstdint>
#include <optional>

class QKeyEvent;

namespace versilla::app {

class TForm1;
class TMidi;

/// Play, Stop and Continue of the player panel, the lock-down of the window
/// while the song plays, the display updates driven by the event hook, and the
/// manual assignment by taps while the song plays.
///
/// Threads: the event hook (PlaybackHook) runs on the playback thread and calls
/// the PlaybackSink methods below; each only stores a value or queues a call to
/// this object on the user-interface thread, so it never waits for the window.
/// Every widget change happens on the user-interface thread.
///
/// Display updates: the hook sets its display update flag; the first event that
/// sets it queues one call here. That call runs the update at once, or at the
/// next frame (16 ms after the previous update) when one ran less than a frame
/// ago, so a burst of events gives one update per frame. The same path serves
/// the karaoke panes (tabs 1 and 2) and the staff cursor (tab 5), which gets
/// the signal staffCursorUpdate().
class PlaybackControl : public QObject, public player::PlaybackSink {
    Q_OBJECT
public:
    PlaybackControl(TForm1& window, TMidi& song);
    ~PlaybackControl() override;

    /// Play (`s1_abspielen`) from the start time.
    void s1_abspielenClick();
    /// Stop (`s1_stopp`). Does nothing while nothing plays.
    void s1_stoppClick();
    /// Continue (`s1_weiter`) where Stop left off.
    void s1_weiterClick();

    /// One assignment tap (`s5_eintragen`, or Space/Enter while the manual
    /// assignment mode is on), at the play time `playMs`. While a re-timing
    /// run is on, the tap gives the next syllable that has a row its time
    /// (and moves every later row by the same offset) instead of appending;
    /// past the last row it appends as before. With `s5_einrasten` ticked the
    /// time snaps to a melody note within the tolerance.
    void assignmentTap(std::int32_t playMs);
    /// The re-timing run of the taps; none while taps append.
    const std::optional<song::RetimeRun>& retimeRun() const { return m_retime; }
    /// `s5_abbrechen`: ends a stopped manual assignment.
    void s5_abbrechenClick();
    /// `s5_loeschen`: empties the assignment list after message 1/37.
    void s5_loeschenClick();
    /// `s5_zeit`: the current row's time becomes the start time.
    void s5_zeitClick();

    /// A key pressed while the manual assignment mode is on: Space and Enter tap,
    /// every other typed character is swallowed. True when the key is used up.
    bool manualKey(QKeyEvent* key);

    /// Closing the window: Stop when the song plays, and the player stopped.
    void stopForClose();

    player::PlaybackHook& hook() { return m_hook; }
    /// The start tick of the last Play.
    std::int32_t startTick() const { return m_startTick; }
    /// Runs a pending display update now (tests, and Stop before it ends the path).
    void flushDisplayUpdate();
    /// Whether the word grids may append rows (tab 4 while playing; taps write
    /// their rows on every tab).
    bool appendAllowed() const { return m_appendAllowed; }
    /// Whether the karaoke panes' drawing is held back until the first lyric at
    /// or after the start tick (tab 1).
    bool drawingSuspended() const { return m_drawingSuspended; }

    // PlaybackSink: called by the hook on any thread; each queues or stores only.
    void showTime(std::int32_t ms) override;
    void advanceCursor() override;
    void showTempo(std::int32_t bpm) override;
    void showTimeSignature(int numerator, int denominator) override;
    void displayUpdate() override;
    void songEnded() override;
    void sendFailed() override;

signals:
    /// The staff cursor update on tab 5: `lastEventTick` is the Ticks of the
    /// latest event played, `soundOn` false during the catch-up. Emitted on the
    /// user-interface thread, at most once per frame.
    void staffCursorUpdate(int lastEventTick, bool soundOn);
    /// Play on tab 5 is about to catch up to `startTick` (the staff view resets
    /// its used-slot counters and, above 0, hides its slots).
    void staffPlayStarting(int startTick);
    /// Stop released the staff paging buttons (all enabled); the staff view
    /// corrects them for its first and last page.
    void staffControlsReleased();

private:
    /// False (with 1/181) when no output device is open.
    bool outputReady();
    /// Hands the hook the Soft Karaoke syllables of a song without lyric
    /// events, so their text events light up the panes as lyrics do.
    void prepareTextLyrics();
    void lockDown(bool play);
    void setLockedControls(bool enabled);
    void runDisplayUpdate();
    void karaokeUpdate();
    void resumeDrawing();
    void endAtSongEnd();
    void stopAfterFailure();
    void manualStartSteps();
    /// Play starts on tab `tab`: when the syllable the taps start at already
    /// has a row (the current row `wordRow` of the word table on tab 2, else
    /// the next syllable of the assignment text), a re-timing run starts there.
    void startRetime(int tab, int wordRow);
    void endRetime();
    bool retimeTap(std::int32_t playMs);
    void showSyllable(int start, int length);
    void askUntilYes(int number);
    player::PlayPage activePage() const;

    TForm1& m_window;
    TMidi& m_song;
    player::PlaybackHook m_hook;
    std::int32_t m_startTick = 0;
    bool m_displayActive = false;
    bool m_drawingSuspended = false;
    bool m_appendAllowed = false;
    bool m_scrollToggle = true;
    std::optional<song::RetimeRun> m_retime;
    bool m_runRetimed = false;   ///< a tap of this play re-timed a syllable
    QString m_indicatorText;     ///< the indicator's own text while re-timing shows

    QTimer m_frameTimer;
    QElapsedTimer m_sinceUpdate;
    // Coalesced hand-overs from the hook: the latest value, and whether a call
    // to show it is already queued.
    std::atomic<std::int32_t> m_latestTime{0};
    std::atomic<bool> m_timeQueued{false};
    std::atomic<int> m_advances{0};
};

} // namespace versilla::app
