#pragma once
#include "player/PendingLyrics.h"
#include "song/TempoList.h"

#include <atomic>
#include <cstdint>
#include <string>
#include <unordered_map>
#include <vector>

namespace versilla::core {
class TMidiFile;
struct TMidiEvent;
} // namespace versilla::core

namespace versilla::player {

class TMidiOutput;

/// What the event hook hands to the window. Called on the playback thread while
/// the song plays (on the user-interface thread during the catch-up); every
/// implementation only queues the work for the user-interface thread and
/// returns at once: it never touches a widget and never waits.
class PlaybackSink {
public:
    virtual ~PlaybackSink() = default;
    /// `s1_aktzeit` shows `ms` as time text.
    virtual void showTime(std::int32_t ms) = 0;
    /// The word table's cursor moves one row forward (tab 2).
    virtual void advanceCursor() = 0;
    /// `s1_tempo` shows `bpm`.
    virtual void showTempo(std::int32_t bpm) = 0;
    /// `s1_taktart` shows "numerator/denominator".
    virtual void showTimeSignature(int numerator, int denominator) = 0;
    /// The display update flag went from clear to set: run one display update
    /// soon (PlaybackHook::takeDisplayUpdate() clears it again).
    virtual void displayUpdate() = 0;
    /// As many end-of-track events as the song has tracks were played.
    virtual void songEnded() = 0;
    /// The port refused an event: Stop, Continue off, message 1/23.
    virtual void sendFailed() = 0;
};

/// The page that was active when playback started; it decides what the hook
/// feeds (lyrics on the karaoke and word pages, the cursor tick on the staff).
enum class PlayPage { Karaoke, Words, Text, Assign, Staff };

/// The main window's event hook while the song plays: sends channel events and
/// system-exclusive blocks to the port, follows tempo and time signature, hands
/// lyric texts to the karaoke display, counts end-of-track events and reports
/// what the window must show through a PlaybackSink.
///
/// Settings (page, sound, BPM offset, counters) are changed on the
/// user-interface thread while the player is stopped or catching up; the hook
/// runs on the playback thread. Every shared field is atomic; the pending lyric
/// list has its own lock.
class PlaybackHook {
public:
    /// `port` may be null (nothing is sent, nothing fails). Neither argument is owned.
    PlaybackHook(TMidiOutput* port, PlaybackSink& sink);

    /// The event hook for `event` of `song`. Never throws.
    void onEvent(core::TMidiFile& song, const core::TMidiEvent& event);

    /// Play: end-of-track count 0, skip-first-advance set, failure report armed,
    /// the page as given. Sound stays as it is (Play switches it off for the catch-up).
    void preparePlay(PlayPage page);
    /// Continue: end-of-track count 0, failure report armed, the page as given.
    void prepareContinue(PlayPage page);
    void setSoundOn(bool on) { m_soundOn.store(on); }
    bool soundOn() const { return m_soundOn.load(); }
    /// The BPM offset of a tempo change not yet written (0: the song's own tempo).
    void setBpmOffset(std::int32_t offset) { m_bpmOffset.store(offset); }

    /// Sets the player's tempo as a tempo event of `usPerQuarter` does (exact
    /// without a BPM offset, else the rounded BPM plus the offset) and returns
    /// the BPM to show. Play calls it with the song's first tempo before the
    /// clock runs, so the first step does not run at the tempo the song ends
    /// with. 0 changes nothing and returns 0.
    std::int32_t applyTempo(core::TMidiFile& song, std::uint32_t usPerQuarter);

    /// The play time the hook saw last (ms).
    std::int32_t currentTime() const { return m_currentTime.load(); }
    int endOfTrackCount() const { return m_endOfTrackCount.load(); }
    bool skipFirstAdvance() const { return m_skipFirstAdvance.load(); }

    /// The lyric texts handed over and not yet shown, with the last event tick.
    PendingLyrics& pending() { return m_pending; }
    /// Takes the display update flag: true when it was set (it is clear after).
    bool takeDisplayUpdate() { return m_displayUpdate.exchange(false); }
    /// Clears the display update flag without an update (Play, Continue).
    void clearDisplayUpdate() { m_displayUpdate.store(false); }

    /// Events to treat as lyrics (a Soft Karaoke song's syllables, or lyric events
    /// in the karaoke convention): for each
    /// such event of the song about to play, by its address, the row texts opening
    /// made of it. Set while the player is stopped; empty for other songs.
    void setTextLyrics(std::unordered_map<const core::TMidiEvent*, std::vector<std::string>> rows) {
        m_textLyrics = std::move(rows);
    }

    /// The map for setTextLyrics of `song`: its Soft Karaoke syllables as opening
    /// takes them when it holds no lyric events; its lyric events (every one,
    /// those that give no row with no text) when they follow the karaoke
    /// convention; empty otherwise. Never fails.
    static std::unordered_map<const core::TMidiEvent*, std::vector<std::string>>
    softKaraokeLyrics(const core::TMidiFile& song, const song::TempoList& tempoList);

    /// The text the pane shows for one row text of the list (a line break
    /// shows as one blank).
    static std::string paneEntry(const std::string& rowText);

    /// The text the hook hands over for each entry a lyric event gives, in order;
    /// none when the event is left out. One text per row that opening imports
    /// from the same event, so the highlight keeps step with the panes.
    static std::vector<std::string> lyricTexts(const core::TMidiEvent& event);

private:
    void requestDisplayUpdate();
    /// Hands `texts` of an event at `tick` to the panes (tabs 1 and 2).
    void handOver(PlayPage page, const std::vector<std::string>& texts, std::int32_t tick);
    void send(const core::TMidiEvent& event);

    TMidiOutput* m_port;
    PlaybackSink& m_sink;
    PendingLyrics m_pending;
    std::unordered_map<const core::TMidiEvent*, std::vector<std::string>> m_textLyrics;
    std::atomic<PlayPage> m_page{PlayPage::Karaoke};
    std::atomic<bool> m_soundOn{true};
    std::atomic<bool> m_skipFirstAdvance{false};
    std::atomic<bool> m_failureReported{false};
    std::atomic<bool> m_displayUpdate{false};
    std::atomic<std::int32_t> m_bpmOffset{0};
    std::atomic<std::int32_t> m_currentTime{0};
    std::atomic<int> m_endOfTrackCount{0};
    std::atomic<int> m_denominator{4};
};

} // namespace versilla::player
