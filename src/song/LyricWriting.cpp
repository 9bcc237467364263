/*
 * Chooses the track that receives the lyrics and builds per-track write lists that merge lyric
 * meta items into a track's own events. chooseTextTrack finds the track by the exact note-on
 * status byte of the chosen channel. lyricItems turns rows into MetaItems. buildWriteLists walks
 * every track's events, leaving out old lyric events and dropped indices, and interleaves the
 * items by tick. buildLyricWriteLists builds the lyric-only plan for it.
 */
#include "song/LyricWriting.h"

#include "core/TMidiFile.h"
#include "song/LyricForms.h"

#include <algorithm>

namespace versilla::song {

namespace {
constexpr std::uint8_t kMetaLyric = 0x05;
constexpr std::uint8_t kMetaEndOfTrack = 0x2F;

bool isNoteOn(const core::TMidiEvent& ev) { return ev.Status >= 0x90 && ev.Status <= 0x9F; }
} // namespace

std::variant<std::int32_t, Refusal> chooseTextTrack(const core::TMidiFile& song, std::int32_t textspur)
{
    // Checked before the range test, so a one-track song gets track 0 whatever textspur holds.
    if (song.TrackCount() == 1)
        return 0;
    // With no tracks at all, an out-of-range textspur skips refusal 1/4. The loop below then does
    // not run, so the result is 1/5 with an empty channel list.
    if (song.TrackCount() > 1 && (textspur < 1 || textspur > 16))
        return Refusal{MessageId{1, 4}, {}, {}, PromptIcon::Information};
    // textspur 3 gives status 0x92. The byte must match exactly, and Data2 is not looked at, so a
    // note-on with velocity 0 also selects the track.
    const auto status = static_cast<std::uint8_t>(0x90 + textspur - 1);
    std::string channels;
    for (std::int32_t t = 0; t < song.TrackCount(); ++t) {
        const core::TMidiTrack* track = song.GetTrack(t);
        if (!track)
            continue;
        for (const core::TMidiEvent& ev : track->Events)
            if (ev.Status == status)
                return t;
        // Only the first note-on of each track is listed. A track whose first note-on is 0x95 adds
        // "6 ", even if it also plays other channels.
        for (const core::TMidiEvent& ev : track->Events) {
            if (isNoteOn(ev)) {
                channels += std::to_string(ev.Status - 0x90 + 1) + " ";
                break;
            }
        }
    }
    // The leading blank separates the channel list from the message text.
    return Refusal{MessageId{1, 5}, " " + channels, {}, PromptIcon::Information};
}

std::vector<MetaItem> lyricItems(const std::vector<RowToWrite>& rows)
{
    std::vector<MetaItem> items;
    items.reserve(rows.size());
    for (std::size_t r = 0; r < rows.size(); ++r) {
        // Tells lyricEventText whether a line break follows the row. The last row never has one.
        const bool nextIsBreak = r + 1 < rows.size() && isLineBreakText(rows[r + 1].text);
        items.push_back({lyricEventText(rows[r].text, nextIsBreak), rows[r].gesticks, kMetaLyric});
    }
    return items;
}

std::vector<WriteList> buildWriteLists(const core::TMidiFile& song, const LyricWritePlan& plan)
{
    // Static so that `items` can bind a reference for tracks that the plan's items do not reach.
    static const std::vector<MetaItem> kNone;
    std::vector<WriteList> lists(static_cast<std::size_t>(std::max(song.TrackCount(), 0)));
    for (std::int32_t t = 0; t < song.TrackCount(); ++t) {
        const core::TMidiTrack* track = song.GetTrack(t);
        WriteList& list = lists[static_cast<std::size_t>(t)];
        if (!track)
            continue;
        const std::vector<MetaItem>& items =
            static_cast<std::size_t>(t) < plan.items.size() ? plan.items[static_cast<std::size_t>(t)] : kNone;
        // std::binary_search requires `dropped` to be ascending. Tracks other than dropTrack
        // short-circuit and never search.
        const bool dropsHere = t == plan.dropTrack && !plan.dropped.empty();
        auto isDropped = [&](std::int32_t i) {
            return dropsHere && std::binary_search(plan.dropped.begin(), plan.dropped.end(), i);
        };
        const std::int32_t count = track->EventCount();
        list.reserve(static_cast<std::size_t>(count) + items.size());
        // With no items, events keep their own ticks. No running maximum is applied on this path.
        if (items.empty()) {
            for (std::int32_t i = 0; i < count; ++i) {
                const core::TMidiEvent& ev = track->Events[static_cast<std::size_t>(i)];
                if (!ev.isMeta(kMetaLyric) && !isDropped(i))
                    list.addEvent(i, ev.Ticks);
            }
            continue;
        }

        std::size_t next = 0;
        // Running maximum over the items and events written so far, so written ticks never go
        // down. Items at 480 and then 240 are both written at 480.
        std::int32_t lastTick = 0;
        auto emitItem = [&](std::size_t r) {
            lastTick = std::max(lastTick, items[r].ticks);
            list.addLyric(items[r].text, lastTick, items[r].type);
        };
        for (std::int32_t i = 0; i < count; ++i) {
            const core::TMidiEvent& ev = track->Events[static_cast<std::size_t>(i)];
            // The strict "<" below emits an item only once an event with a later tick comes up. An
            // item at 480 and a note at 480: the note goes first. Before a final end-of-track
            // event, every waiting item goes out.
            const bool finalEnd = i + 1 == count && ev.isMeta(kMetaEndOfTrack);
            // The end of the track takes every item still waiting, so none is lost.
            while (next < items.size() && (finalEnd || items[next].ticks < ev.Ticks))
                emitItem(next++);
            if (ev.isMeta(kMetaLyric) || isDropped(i))
                continue;
            // Events pass through the same maximum. When items were emitted at or after the
            // end-of-track tick, the end-of-track event is written at the last item's tick.
            lastTick = std::max(lastTick, ev.Ticks);
            list.addEvent(i, lastTick);
        }
        // A track that does not close with an end-of-track event: the rest follow its last event.
        while (next < items.size())
            emitItem(next++);
    }
    return lists;
}

std::vector<WriteList> buildLyricWriteLists(const core::TMidiFile& song, std::int32_t textTrack,
                                            const std::vector<RowToWrite>& rows)
{
    LyricWritePlan plan;
    // An out-of-range textTrack leaves the plan empty, so every track just loses its lyric events.
    if (textTrack >= 0 && textTrack < song.TrackCount()) {
        // Tracks before textTrack get empty item lists, which buildWriteLists treats as none.
        plan.items.resize(static_cast<std::size_t>(textTrack) + 1);
        plan.items[static_cast<std::size_t>(textTrack)] = lyricItems(rows);
    }
    return buildWriteLists(song, plan);
}

} // namespace versilla::song
