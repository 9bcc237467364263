#pragma once
// Karaoke files as singers have them: syllables as text meta events (0x01) with
// "@" header lines, "\" (new paragraph) and "/" (new line) before a syllable, and
// words told apart by a space at the start or end of a syllable. This module
// finds such lyrics in a song, turns them into assignment-list rows, forms the
// text events writing puts back, checks which lyric kinds a song holds, and
// exports timed lyrics as enhanced LRC.
#include "song/LyricImport.h"
#include "song/LyricWriting.h"
#include "song/TempoList.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace versilla::core {
class TMidiFile;
}
namespace versilla::lyrics {
struct Row;
}

namespace versilla::song {

/// What writing puts into the song (setting "LIEDTEXT").
enum class LyricKind : std::int32_t {
    LyricEvents = 0, ///< lyric meta events (0x05)
    SoftKaraoke = 1, ///< text meta events (0x01) in the Soft Karaoke layout
    Both = 2,        ///< both kinds, with equal syllables at equal ticks
};

/// The kind a stored setting value stands for: 1 and 2 as named, anything else
/// (0, blank, a value from a newer version) lyric events. Never fails.
LyricKind lyricKindOf(std::int64_t value);

/// The Soft Karaoke lyrics found in a song.
struct SoftKaraokeSet {
    std::int32_t track = -1;                 ///< track holding the syllables
    std::vector<std::string> headers;        ///< every "@" line of the song, in reading order
    std::vector<std::int32_t> syllableEvents; ///< indices (in `track`) of its timed syllable texts
};

/// Whether a text event standing before the first syllable of its track is a
/// converter's label of the track rather than a sung word: its text (blanks
/// around it and letter case aside) is words ending in the word "track" ("lyric
/// track", "notes/lyric track", "note track"). Never fails.
bool isTrackLabel(std::string_view text);

/// Finds Soft Karaoke lyrics: a song whose text events hold an "@K" line, or
/// whose timed text events in one track begin with "\" or "/". The syllable
/// track is the track with the most non-"@" text events among those using the
/// markers (without markers: the track of the "@K" line when it holds syllables,
/// else the one with the most). Track labels (isTrackLabel) before a track's
/// first syllable are not syllables. None when the song has no such lyrics. Never fails.
std::optional<SoftKaraokeSet> findSoftKaraoke(const core::TMidiFile& song);

/// Whether the song holds any lyric meta event (0x05). Never fails.
bool hasLyricEvents(const core::TMidiFile& song);

/// Whether the song's lyric events (0x05) are written the way karaoke text
/// events are: a word begins with a blank, "/" begins a line and "\" a verse,
/// and no text ends in a blank. Decided for the whole song: no lyric text ends
/// in a blank, and at least a quarter of them begin with a blank or marker.
/// Blank texts and control characters are not looked at. Never fails.
bool lyricEventsFollowKaraokeConvention(const core::TMidiFile& song);

/// The lyric events of a song in the karaoke convention as Soft Karaoke sets,
/// one per track holding them (no headers), track labels (isTrackLabel) before
/// a track's first syllable left out; importKaraokeLyrics() turns each into rows.
/// Never fails.
std::vector<SoftKaraokeSet> karaokeLyricSets(const core::TMidiFile& song);

/// The rows of a Soft Karaoke set, in event order, and the kind of each of
/// their line breaks.
struct SoftKaraokeImport {
    std::vector<ImportRow> rows;
    std::vector<bool> paragraphs; ///< per line-break row, in order: true when it came from "\"
    /// Per entry of the set's `syllableEvents`: how many of `rows` it gave (0–2),
    /// so the player hands the panes one text per row.
    std::vector<std::uint8_t> rowsPerEvent;
};

/// Turns the syllables of `set` into assignment-list rows as opening does for
/// lyric events: "\" or "/" gives a line-break row "¶" before the syllable (at
/// its tick); spaces at either end are taken off; a syllable gets the no-space
/// mark "¤" when it does not end with a space and the next syllable text does
/// not begin with a space or a marker (the last syllable ends its word), and
/// keeps one trailing space otherwise; "-" and inner spaces become the protected
/// "¬" and "·". Control characters are dropped; a text with nothing left gives
/// only its line break. Texts in UTF-8 are read as their characters. Never fails.
SoftKaraokeImport importSoftKaraoke(const core::TMidiFile& song, const SoftKaraokeSet& set,
                                    const TempoList& tempoList);

/// The rows of a set of lyric events in the karaoke convention
/// (karaokeLyricSets): importSoftKaraoke(), except that a word's last syllable
/// right before a line break gets the no-space mark "¤" instead of its blank,
/// the form this system's own lyric events of it read back as. Never fails.
SoftKaraokeImport importKaraokeLyrics(const core::TMidiFile& song, const SoftKaraokeSet& set,
                                      const TempoList& tempoList);

/// The text meta items of the syllables `rows` (in list order): a syllable row
/// is its written lyric text (protected marks resolved, a space after it when it
/// ends a word); a line-break row puts "/" (or "\" when `paragraphs` says so for
/// that line break, counted in order) before the next syllable when both share
/// a tick, else as a text of its own at the line break's tick. `headers` come
/// first, at tick 0. Never fails.
std::vector<MetaItem> softKaraokeItems(const std::vector<RowToWrite>& rows, const std::vector<bool>& paragraphs,
                                       const std::vector<std::string>& headers);

/// The header lines a Soft Karaoke song lacks, in this order: "@KMIDI KARAOKE
/// FILE", "@V0100", "@L" with the language ("GERM" for `sprache` 0, "ENGL" for 1),
/// "@T" with `title` — each only when no line of its kind ("@K", "@V", "@L",
/// "@T") is among `existing`. Never fails.
std::vector<std::string> missingSoftKaraokeHeaders(const std::vector<std::string>& existing, std::int32_t sprache,
                                                   std::string_view title);

/// The title of a song: the first "@T" line of `headers`, else the name of
/// track 0, else the file name of `path` without its extension. Never fails.
std::string songTitle(const core::TMidiFile& song, const std::vector<std::string>& headers, std::string_view path);

/// One kind of lyrics in one track.
struct LyricKindCount {
    std::int32_t track = -1;
    std::int32_t syllables = 0; ///< texts that are not only a line break or blanks
    friend bool operator==(const LyricKindCount&, const LyricKindCount&) = default;
};

/// Which lyric kinds a song holds and whether they agree.
struct LyricKindsReport {
    std::vector<LyricKindCount> lyricEvents; ///< one per track holding lyric events
    std::optional<LyricKindCount> softKaraoke;
    /// Both kinds present and their syllables differ in count, or the n-th
    /// syllables of the two stand at different ticks.
    bool disagree = false;
    /// With `disagree`: the first syllable (from 1) whose ticks differ, or 0 when
    /// only the counts differ.
    std::int32_t firstDifference = 0;
};

/// Checks the lyric kinds of `song`. Never fails.
LyricKindsReport checkLyricKinds(const core::TMidiFile& song);

/// Enhanced LRC of `rows` (list order), UTF-8, "\n" line ends: "[ti:title]"
/// when `title` (Windows-1252) is not empty, then one line per lyric line (rows
/// between line-break rows): "[mm:ss.xx]" of its first syllable, then
/// "<mm:ss.xx>" before every syllable, each syllable written as in the song (a
/// space after a word's last syllable, none at the line end). Lines without a
/// syllable are left out; times below 0 count as 0; hundredths are rounded.
/// Never fails.
std::string lrcOfRows(const std::vector<lyrics::Row>& rows, std::string_view title);

/// The file name saving proposes for the song file name `fileName` when
/// writing as `kind`: for Soft Karaoke the name with ".kar" in place of a
/// ".mid" or ".kar" extension (or added); otherwise a ".kar" extension becomes
/// ".mid" and any other name stays. Never fails.
std::string proposedSaveName(std::string_view fileName, LyricKind kind);

/// The name saving writes to after the user chose `chosen`: lyric events by
/// withMidExtension(); Soft Karaoke and both keep a name holding ".KAR" or
/// ".MID" (in any case) and append ".kar" (Soft Karaoke) or ".mid" (both) to
/// any other. Never fails.
std::string savedSongName(std::string chosen, LyricKind kind);

/// Whether the upper-case form of `path` contains ".KAR". Never fails.
bool namesKaraokeFile(std::string_view path);

/// "mm:ss.xx" of a time in ms (minutes at least two digits). Never fails.
std::string lrcTime(std::int32_t ms);

} // namespace versilla::song
