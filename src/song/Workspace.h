#pragma once
#include "core/Prompter.h"
#include "core/ReadFault.h"
#include "lyrics/AssignmentList.h"
#include "song/LyricImport.h"
#include "song/MelodySuggestion.h"
#include "song/SongScan.h"
#include "song/SoftKaraoke.h"
#include "song/TempoList.h"
#include "song/WorkingCopies.h"

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_set>
#include <utility>
#include <vector>

namespace versilla::core {
class TMidiFile;
}

namespace versilla::song {

/// The settings the song commands read, as the window holds them.
struct WorkspaceSettings {
    std::int32_t melodie = 0;  ///< "MELODIE": melody channel 1..16; 0 (blank): none chosen
    bool gleich = false;       ///< "GLEICH": melody notes at the same tick count
    std::int32_t textspur = 0; ///< "TEXTSPUR": channel of the text track 1..16; 0: none chosen
    bool runEvents = false;    ///< "RUNEVENTS": write with running status
    bool copyright = false;    ///< "COPYRIGHT": put missing copyright notices back on writing
    LyricKind lyricKind = LyricKind::LyricEvents; ///< "LIEDTEXT": what writing puts into the song
    std::int32_t sprache = 0;  ///< "SPRACHE": hyphenation language (0 German, 1 English), for "@L"
};

/// What opening derives from the song and the texts the player panel shows.
struct SongFacts {
    std::string path;                ///< song path (".mid" appended by the rule of withMidExtension)
    std::uint8_t format = 0;
    std::int32_t trackCount = 0;
    std::int32_t ticksPerQuarter = 0;
    std::int32_t ticksPerEighth = 0; ///< ticks per quarter / 2
    std::int32_t endTick = -1;
    std::int32_t eighthCount = 0;    ///< end tick / ticks per eighth, rounded up
    std::int32_t openingBpm = 0;     ///< BPM of the first tempo entry when opened
    std::int32_t bpmOffset = 0;      ///< shown BPM - opening BPM after a tempo change, until written
    std::int32_t firstTempo = 0;     ///< µs per quarter of the first tempo entry when opened
    std::int32_t shownBpm = 0;       ///< `s1_tempo`
    std::int32_t songLengthMs = 0;   ///< `s1_dauer`
    TimeSignature timeSignature;     ///< of the last time-signature event read
    std::string taktart;             ///< `s1_taktart`: the first time signature, or "leer"
    std::string songName;            ///< `s1_spurname` (editable for format 0)

    std::string formatText() const;  ///< `s1_format`: the format digit
    std::string dauerText() const;   ///< `s1_dauer`: the song length as time text
    std::string tempoText() const;   ///< `s1_tempo`: the shown BPM
};

/// State flags of the workspace. The list's own marks (bulk update,
/// list changed, staff refresh, the "Eintragen"/"rückgängig" button state)
/// live in `list().marks()`.
struct WorkspaceFlags {
    bool songOpen = false;
    bool songUnsaved = false;     ///< lyrics written since the last save
    bool lyricsWritten = false;   ///< lyrics written since opening or the last undo
    bool continueAllowed = false; ///< playback may continue (set by the player, cleared here)
};

/// Which hint `s1_rueckgaengig` shows (caption-table key).
inline constexpr const char* kUndoHintAfterOpen = " 1rueckgaengig_hint1";
inline constexpr const char* kUndoHintAfterWrite = " 1rueckgaengig_hint2";

/// Long operations tell the window to show the information window `TForm5`.
class WorkspaceObserver {
public:
    virtual ~WorkspaceObserver() = default;
    /// Show the hourglass and `TForm5` with the caption-table text `textKey`
    /// (" 5text1" writing, " 5text2" opening, " 5text3" tempo change, " 5text4"
    /// undo, " 5text5" restoring the tempo); disable the main window when
    /// `disableWindow`. Always followed by idle(), also when the command fails.
    virtual void busy(std::string_view /*textKey*/, bool /*disableWindow*/) {}
    /// Close `TForm5`, restore the cursor, enable the main window.
    virtual void idle() {}
};

/// The file dialogs the commands need. The window shows real dialogs; tests
/// answer from a script.
class SongFileChooser {
public:
    virtual ~SongFileChooser() = default;
    /// `OpenDialog1` (filter "Midi *.mid|*.mid", the file must exist) with
    /// `preset` as the file name; none when the user cancels.
    virtual std::optional<std::string> chooseSongToOpen(const std::string& preset) = 0;
    /// `SaveDialog2` (filter "Midi *.mid|*.mid") opened in `folder` proposing
    /// `proposedName`; none when the user cancels.
    virtual std::optional<std::string> chooseSaveName(const std::string& folder, const std::string& proposedName) = 0;
};

/// Asked while a song is opened and no melody channel is chosen ("MELODIE"
/// blank). The window shows the melody channel dialog; tests answer from a script.
class MelodyChannelChooser {
public:
    virtual ~MelodyChannelChooser() = default;
    /// The channel (1..16) the user chose for the song, with `suggestion`
    /// preselected; none when the user cancelled (the channel stays not chosen).
    virtual std::optional<std::int32_t> chooseMelodyChannel(const MelodySuggestion& suggestion) = 0;
};

/// How a command ended.
enum class Outcome {
    Done,      ///< the command ran (the state changed as documented)
    Unchanged, ///< nothing to do (e.g. the same tempo)
    Cancelled, ///< the user declined a question or a dialog; nothing changed
    Refused,   ///< `message` says why; nothing changed unless documented
    Failed,    ///< a file error, `error` says which; the previous state is kept
};

/// What a command hands back: how it ended, the message box to show (for a
/// refusal, or a notice after success such as 1/20), and a file error's text.
/// The boxes come in this order: the faults of a damaged file, the notices,
/// the message, the error.
struct CommandResult {
    Outcome outcome = Outcome::Done;
    std::optional<Refusal> message; ///< show this box (icon in it) when set
    std::string error;              ///< Failed: a readable text (path and cause)
    core::ReadFaults faults;        ///< open: what the chosen file had damaged (any outcome)
    std::vector<Refusal> notices;   ///< further boxes to show before `message`, in order
    /// Writing: the lyrics went into the melody channel's track because no
    /// text channel is chosen; the caller makes this channel the text channel.
    std::optional<std::int32_t> textChannelFromMelody;

    bool done() const { return outcome == Outcome::Done; }
    static CommandResult ended(Outcome outcome)
    {
        CommandResult result;
        result.outcome = outcome;
        return result;
    }
    static CommandResult refused(Refusal r)
    {
        CommandResult result = ended(Outcome::Refused);
        result.message = std::move(r);
        return result;
    }
    static CommandResult failed(std::string text)
    {
        CommandResult result = ended(Outcome::Failed);
        result.error = std::move(text);
        return result;
    }
    static CommandResult cancelled() { return ended(Outcome::Cancelled); }
};

/// The refusal a song gets whose times cannot be worked out, because they all
/// count from ticks per quarter note: a time base in SMPTE frames (1/152, with
/// "frames per second / ticks per frame" appended) or of 0 ticks (1/153). None
/// for a time base in ticks per quarter note. Never fails.
std::optional<Refusal> timeBaseRefusal(std::int32_t division);

/// The one model of the main window: the song object (owned by the caller, the
/// window's `TMidi`), the lists derived from it, the assignment list, the
/// snapshots, the song facts, the flags and the working copies in the data folder.
///
/// Every command runs to completion on the caller's thread, asks questions
/// through a Prompter, shows no box and returns a CommandResult. While a command
/// rewrites the list the list's bulk-update mark is set and its views get one
/// reset (bulk bracket). Not thread-safe; never used while the song plays.
///
/// The karaoke panes belong to the player: after open, writeLyrics, undo and
/// close the caller rebuilds the song lyric list from rowSnapshot() texts and
/// fills the panes (the song library does not depend on the player).
class Workspace {
public:
    /// A workspace over `song` (not owned, must outlive the workspace) with the
    /// data folder `dataFolder` (working copies, "Last.txt", the table "texte").
    Workspace(core::TMidiFile& song, std::filesystem::path dataFolder);
    ~Workspace();
    Workspace(const Workspace&) = delete;
    Workspace& operator=(const Workspace&) = delete;

    /// Re-creates the assignment list "texte" from the template "texte0" in the
    /// data folder and opens it. Fails like lyrics::AssignmentList::create().
    storage::Status createList();

    void setSettings(const WorkspaceSettings& settings) { m_settings = settings; }
    const WorkspaceSettings& settings() const { return m_settings; }
    void setObserver(WorkspaceObserver* observer) { m_observer = observer; }
    /// Who is asked for the melody channel when a song is opened with none
    /// chosen (null: nobody, the song opens without melody notes).
    void setMelodyChannelChooser(MelodyChannelChooser* chooser) { m_melodyChooser = chooser; }

    // ---- commands -------------------------------------------------------------

    /// Open (`s1_oeffnenClick`). Asks 1/17 when the list changed, else 1/18 when
    /// the song is unsaved (question, No default; No: Cancelled). Shows the open
    /// dialog with the path of "Last.txt" (cancel: Cancelled), then openFile().
    CommandResult open(Prompter& prompter, SongFileChooser& chooser);

    /// Opens `path` without questions or dialog: "Last.txt" rewritten, the file
    /// read into memory, a format-2 song refused with 1/19 and a file that holds
    /// no track with 1/111 (the path appended; both error icon), a file that
    /// cannot be read Failed — in all three cases the previously open song, its
    /// working copy and every list stay as they were. Otherwise the file becomes the working copy "Sylo1.dbf"
    /// (written atomically) and the song object reads it; facts, tempo lists,
    /// time signatures, melody notes (none when "MELODIE" is blank), copyright
    /// list and the lyrics (into the list, with the bulk mark; a song without
    /// lyric events gives its Soft Karaoke text events instead, and a ".kar"
    /// name then stays as chosen) are derived; the
    /// row and undo snapshots are taken; start time 0; song open set; list
    /// changed, lyrics written, song unsaved and continue-allowed cleared; staff
    /// refresh set; "Eintragen"/"rückgängig" disabled, undo hint
    /// kUndoHintAfterOpen. Without melody notes `message` is 1/20 (warning).
    /// Lyrics of the song that the save rules refuse are left out of the list
    /// and named, each with its time, in a notice 1/101 (warning). The faults
    /// of a damaged file are in `faults` whatever the outcome; what could be
    /// read of it is opened.
    /// With "MELODIE" blank and a channel the song suggests
    /// (suggestMelodyChannel), the melody channel chooser is asked once before the
    /// melody notes are collected; its choice becomes the workspace's "MELODIE"
    /// (the caller stores it as the setting).
    /// busy(" 5text2", true) ... idle() around it.
    /// The caller then: shows facts and window caption (", Midifile: " + path),
    /// tab 1, fills the panes, resets the text tabs, loads the song's lyrics
    /// into the lyric text editor, enables the player buttons, `s1_spurname`
    /// editable for format 0, focus `s1_abspielen`.
    CommandResult openFile(const std::string& path);

    /// `s1_spurnameChange`: the song name was edited. Unless the bulk-update mark
    /// is set, sets the list-changed mark and enables "Eintragen"/"rückgängig".
    void songNameChanged(std::string name);

    /// Writing the lyrics into the song ("Eintragen") as the setting "LIEDTEXT"
    /// says: lyric events into the text track, Soft Karaoke text events (with the
    /// header lines the song lacks) into the track of the song's Soft Karaoke
    /// lyrics or else the text track, or both. Every lyric event goes, and so do
    /// the old Soft Karaoke syllables when text events are written or the list
    /// came from them, so the song never holds two disagreeing sets written here.
    /// Refused with 1/4 or 1/5 (information) when a text track is needed and
    /// there is none. With "TEXTSPUR" blank, a song of several tracks takes the
    /// track of the melody channel ("MELODIE") and hands the channel back in
    /// `textChannelFromMelody`; with neither chosen, or no track with notes of
    /// the melody channel, it is refused with 1/4. Otherwise busy(" 5text1",
    /// true); copyright notices put back (setting "COPYRIGHT"); the song written
    /// to "Sylo2.dbf", rotated into "Sylo1.dbf" (previous copy "Sylo3.dbf") and
    /// read back; tempo list, time signatures, end tick, length and name rebuilt;
    /// the list re-imported from the text track (START/MEHRFACH carried over);
    /// snapshots taken; BPM offset 0; lyrics written, song unsaved and staff
    /// refresh set; list changed cleared; buttons "Eintragen"/"rückgängig"
    /// disabled; undo hint kUndoHintAfterWrite. A song that states no tempo of
    /// its own but whose tempo was changed gets a tempo event at tick 0 in its
    /// first track. A file failure: Failed; the previous working copy, the song
    /// object, the list (no notice rows), the BPM offset and the marks stay as
    /// they were. A notice row the save rules refuse is left out and its
    /// refusal is `message`.
    /// The caller then: fills the panes, disables `s1_stopp`/`s1_weiter`,
    /// empties `s1_aktzeit`, ends a text assignment, redraws the staff when shown,
    /// focus `s1_spurname` for format 0.
    CommandResult writeLyrics();

    /// Undo (`s5_rueckgaengigClick`): asks 1/49 (nothing written since opening)
    /// or 1/50 (question, Yes default; No: Cancelled). Rebuilds time signatures,
    /// tempo list, length, name and shown BPM from the song (BPM offset 0) and
    /// refills the list from the undo snapshot (busy(" 5text4", false)). Start
    /// time 0; continue-allowed, list changed and lyrics written cleared; staff
    /// refresh set; "Eintragen"/"rückgängig" disabled.
    /// The caller then: fills the panes; `s1_abspielen` enabled unless tab 3 is
    /// shown; `s1_stopp`/`s1_weiter` disabled; ends a text assignment; redraws
    /// the staff when shown (and clears staff refresh).
    CommandResult undo(Prompter& prompter);

    /// Close (`Schlieen1Click`): asks 1/54 when the list changed and then 1/55
    /// when the song is unsaved (question, No default; No: Cancelled). Empties
    /// the list; song open, list changed, staff refresh, song unsaved and
    /// continue-allowed cleared; deletes "Sylo1.dbf" and "Sylo3.dbf" (a file
    /// that cannot be deleted: `error` set, the song is closed all the same).
    /// The caller then: empties panes and fields (`s1_tempo` "60"), disables the
    /// song buttons and menu items, base caption, tab 1.
    CommandResult close(Prompter& prompter);

    /// Tempo change (`s1_tempoauswahl`) after the dialog accepted `newBpm`
    /// (validateTempo). Shown BPM := newBpm, BPM offset := newBpm - opening BPM.
    /// The same tempo: Unchanged. Otherwise continue-allowed cleared, tempo
    /// list and every row's ZEIT/STRZEIT rescaled (busy(" 5text3", false)),
    /// song length recomputed and the lyrics written (with "COPYRIGHT" off for
    /// this writing), after which "Eintragen"/"rückgängig" are disabled.
    /// Refused with 3/1 (11/1 with several tempi) when newBpm is outside 60..260
    /// or would make a later tempo of the song 0 or negative, and with 1/4 or
    /// 1/5 when the song has no track to write into by the rule of writing
    /// (the melody's track while no text channel is chosen); nothing changes.
    CommandResult changeTempo(std::int32_t newBpm);
    /// The refusal changeTempo() would give `newBpm` for its range or the
    /// song's later tempi (3/1, or 11/1 with several tempi); nullopt: acceptable.
    std::optional<Refusal> tempoRefusal(std::int32_t newBpm) const;

    /// Start time from `TForm4` (validateStartTime) or another source.
    void setStartTime(std::int32_t ms) { m_startTimeMs = ms; }
    std::int32_t startTimeMs() const { return m_startTimeMs; }

    /// Save (`Speichern1Click`): 1/56 (information) without a song; 1/57 when
    /// the list changed (Yes default; Yes writes the lyrics first, No:
    /// Cancelled); 1/59 with " opening (shown)" appended when the tempo was
    /// changed (Yes restores the opening tempo in the working copy, busy(" 5text5",
    /// false)); then the save dialog in the song's folder proposing
    /// `copyCaption` (caption " 1copytext") + the song's file name with the
    /// extension proposedSaveName() gives for "LIEDTEXT"; the chosen name
    /// completed by savedSongName(); 1/60 (warning, No default) when the file
    /// exists; the working copy written to the chosen file atomically (a failure
    /// leaves the file as it was: Failed). Success: song path := chosen name,
    /// song unsaved cleared. The caller ends a text assignment before the dialog
    /// (the chooser is called then) and sets the window caption afterwards.
    CommandResult save(Prompter& prompter, SongFileChooser& chooser, std::string_view copyCaption);

    // ---- state ------------------------------------------------------------------
    core::TMidiFile& song() { return m_song; }
    const core::TMidiFile& song() const { return m_song; }
    const SongFacts& facts() const { return m_facts; }
    const WorkspaceFlags& flags() const { return m_flags; }
    /// The player sets this when playback stops; commands clear it.
    void setContinueAllowed(bool allowed) { m_flags.continueAllowed = allowed; }
    const char* undoHintKey() const { return m_undoHint; }

    lyrics::AssignmentList& list() { return m_list; }
    const lyrics::AssignmentList& list() const { return m_list; }
    const TempoList& tempoList() const { return m_tempoList; }
    const TempoList& tempoListAsRead() const { return m_tempoAsRead; }
    const TimeSignatureList& timeSignatures() const { return m_timeSignatures; }
    const MelodyNoteList& melodyNotes() const { return m_melodyNotes; }
    /// Replaces the melody note list (the automatic assignment rebuilds it from
    /// the notes it took).
    void setMelodyNotes(MelodyNoteList notes) { m_melodyNotes = std::move(notes); }
    const CopyrightList& copyrights() const { return m_copyrights; }
    const lyrics::RowSnapshot& rowSnapshot() const { return m_rowSnapshot; }
    lyrics::RowSnapshot& rowSnapshot() { return m_rowSnapshot; }
    const lyrics::RowSnapshot& undoSnapshot() const { return m_undoSnapshot; }
    /// The song lyric list's texts: the rows as the song holds them, taken when
    /// the song was opened, written or undone (not the working row snapshot,
    /// which other commands retake). Empty without a song.
    const std::vector<std::string>& songLyrics() const { return m_songLyrics; }
    const WorkingCopies& workingCopies() const { return m_copies; }
    /// Bounds the waits for deleted working copies (default 2 s).
    void setDeleteLimit(std::chrono::milliseconds limit) { m_copies.deleteLimit = limit; }

    /// The Soft Karaoke lyrics of the song (text events), when it has any.
    const std::optional<SoftKaraokeSet>& softKaraoke() const { return m_karaoke; }
    /// Whether the list was taken from the song's Soft Karaoke text events.
    bool listFromSoftKaraoke() const { return m_listFromKaraoke; }
    /// Which lyric kinds the song holds, checked after opening and after writing.
    const LyricKindsReport& lyricKinds() const { return m_lyricKinds; }
    /// The song's title for exports: its "@T" line, the name of track 0, or the
    /// file name without extension. Never fails.
    std::string songTitle() const;
    /// Enhanced LRC of the list (see lrcOfRows) with songTitle(). Never fails.
    std::string lrc() const;

    /// Rebuilds the melody note list with the current settings (used when the
    /// melody channel or "GLEICH" changes). Never fails.
    void rebuildMelodyNotes();

private:
    CommandResult writeLyricsImpl(bool copyrightSetting);
    /// Whether writing takes the melody channel's track for want of a text channel.
    bool textChannelFromMelody() const;
    /// The track lyric events are written into, by the one rule of writing and tempo change.
    std::variant<std::int32_t, Refusal> chooseWritingTrack() const;
    void askMelodyChannel();
    void deriveTempoFacts();
    void rebuildFromSong(bool undoMode);
    std::optional<Refusal> appendImported(const ImportRow& row);
    std::optional<Refusal> rescaleRows(std::int32_t d, const std::vector<std::int32_t>& newStarts,
                                       const TempoList& oldList);
    void takeFreshSnapshot();
    void takeSongLyrics();
    void dropRows(const std::unordered_set<std::uint32_t>& recNos);
    void listMatchesSong();
    double achtelOf(std::int32_t ticks) const;
    CommandResult restoreOpeningTempo();
    void findLyricKinds();

    core::TMidiFile& m_song;
    WorkingCopies m_copies;
    WorkspaceSettings m_settings;
    WorkspaceObserver* m_observer = nullptr;

    SongFacts m_facts;
    WorkspaceFlags m_flags;
    const char* m_undoHint = kUndoHintAfterOpen;
    std::int32_t m_startTimeMs = 0;
    std::int32_t m_textTrack = -1; // of the last writing
    MelodyChannelChooser* m_melodyChooser = nullptr;

    TempoList m_tempoList;
    TempoList m_tempoAsRead;
    TimeSignatureList m_timeSignatures;
    MelodyNoteList m_melodyNotes;
    CopyrightList m_copyrights;
    lyrics::AssignmentList m_list;
    lyrics::RowSnapshot m_rowSnapshot;
    lyrics::RowSnapshot m_undoSnapshot;
    std::vector<std::string> m_songLyrics;

    std::optional<SoftKaraokeSet> m_karaoke;
    bool m_listFromKaraoke = false;
    std::vector<bool> m_paragraphs; // per line-break row: written as "\" (new paragraph)
    LyricKindsReport m_lyricKinds;
};

} // namespace versilla::song
