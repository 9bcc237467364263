#pragma once
#include "core/Prompter.h"
#include "song/SongWriter.h"

#include <cstdint>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace versilla::core {
class TMidiFile;
}

namespace versilla::song {

/// The track that receives the lyric events. One track: track 0. Two or more:
/// the first track holding an event with Status 0x90 + textspur - 1 (a note-on
/// of the "TEXTSPUR" channel). Refusals (information icon): 1/4 when no channel
/// is chosen (textspur outside 1..16, 0 being blank); 1/5 with " " and the
/// channel list appended when no track holds such a note-on (the channel list:
/// for every track with a note-on, the channel 1..16 of its first one and a
/// space). A song without tracks has no text track: 1/5 with " ".
std::variant<std::int32_t, Refusal> chooseTextTrack(const core::TMidiFile& song, std::int32_t textspur);

/// A row to write, in list order: its tick position and its TEXT.
struct RowToWrite {
    std::int32_t gesticks = 0;
    std::string_view text;
};

/// A meta event to put into a track: its final text, tick and meta type.
struct MetaItem {
    std::string text;
    std::int32_t ticks = 0;
    std::uint8_t type = 0x05;
};

/// What a writing puts into the song besides its events.
struct LyricWritePlan {
    /// Items per track (indexed by track; missing or empty: none), in the order
    /// they are written; ticks normally do not go down.
    std::vector<std::vector<MetaItem>> items;
    /// Track whose events `dropped` (event indices, ascending) are left out.
    std::int32_t dropTrack = -1;
    std::vector<std::int32_t> dropped;
};

/// The write lists of `song` under `plan`: every track keeps its events except
/// lyric events and the dropped ones; the items of a track are merged with its
/// events as buildLyricWriteLists() merges rows. Never fails.
std::vector<WriteList> buildWriteLists(const core::TMidiFile& song, const LyricWritePlan& plan);

/// The lyric items of `rows` (list order), texts formed by lyricEventText().
std::vector<MetaItem> lyricItems(const std::vector<RowToWrite>& rows);

/// The write lists of `song` with `rows` (in list order) as the lyrics of
/// `textTrack`: every other track keeps its events without lyric events; the
/// text track's events (without lyric events) are merged with one lyric item per
/// row, a row going before the first event whose Ticks exceeds its GESTICKS (an
/// event and a row at the same tick: the event first). Rows at or after the
/// track's final end-of-track event go before it, and the end of track moves to
/// the last row's tick when that is later. A row whose GESTICKS lies below the
/// item before it is written at that item's tick (tick positions never go down).
/// Lyric texts are formed by lyricEventText(). Never fails.
std::vector<WriteList> buildLyricWriteLists(const core::TMidiFile& song, std::int32_t textTrack,
                                            const std::vector<RowToWrite>& rows);

} // namespace versilla::song
