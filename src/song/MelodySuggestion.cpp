/*
 * Guesses which channel of a song carries the sung melody. melodyCandidates turns every
 * non-percussion channel of every track into a list of notes. For each list it measures how often
 * notes sound alone, where their median pitch lies, how many there are, and whether the track is
 * named or carries lyrics like a vocal part. It also measures how well the channel's onsets meet
 * the syllable ticks from syllableTicks. suggestMelodyChannel may first narrow the field to the
 * channels that match the syllables best, then ranks by tier, score and channel number. Nothing is
 * cached: each call reads the song again.
 */
#include "song/MelodySuggestion.h"

#include "core/TMidiFile.h"
#include "song/SoftKaraoke.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <deque>
#include <map>
#include <utility>

namespace versilla::song {

namespace {

constexpr std::uint8_t kMetaText = 0x01;
constexpr std::uint8_t kMetaLyric = 0x05;
constexpr std::int32_t kPercussionChannel = 10;
// Where sung melodies mostly lie: G3 to G5.
constexpr std::int32_t kSingingLow = 55;
constexpr std::int32_t kSingingHigh = 79;
// A candidate whose notes start alone less than 60 % of the time lands in tier 0, whatever its
// name or lyrics.
constexpr double kMostlySingle = 0.6;
// Syllables decide only when there are a few of them and some channel meets
// them well; channels within the margin of the best match count as equally good
// (choir parts sung to the same words), and the other measures choose among them.
constexpr std::size_t kFewestSyllables = 3;
constexpr double kSyllableEvidence = 0.5;
constexpr double kSyllableMargin = 0.1;

// A note-on without a matching note-off keeps end equal to onset, so it holds no later note.
struct Note {
    std::int32_t onset = 0;
    std::int32_t end = 0; // the onset when no end was found
    std::int32_t pitch = 0;
};

char lowerAscii(char c) {
    return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

// A text event as karaoke files use it for a syllable: not empty, not one of
// the "@" header lines.
bool isSyllableText(const core::TMidiEvent& ev) {
    const std::string_view text = core::EventText(ev);
    return !text.empty() && text.front() != '@';
}

// Texts made only of blanks, control bytes, DEL, '/' or '\\' do not count as a syllable.
bool holdsSyllable(std::string_view text) {
    return std::any_of(text.begin(), text.end(), [](char c) {
        const auto byte = static_cast<unsigned char>(c);
        return byte > 0x20 && byte != 0x7F && c != '/' && c != '\\';
    });
}

// Both ascending, each value once.
std::size_t commonCount(const std::vector<std::int32_t>& a, const std::vector<std::int32_t>& b) {
    // A merge walk, linear in the two sizes together. {0,480,960} against {480,960,1440} gives 2.
    std::size_t count = 0;
    auto i = a.begin();
    auto j = b.begin();
    while (i != a.end() && j != b.end()) {
        if (*i < *j) {
            ++i;
        } else if (*j < *i) {
            ++j;
        } else {
            ++count;
            ++i;
            ++j;
        }
    }
    return count;
}

// Sorting and removing duplicates gives commonCount the ascending, single-valued input it needs.
// Syllables sharing a tick count once.
void sortUnique(std::vector<std::int32_t>& values) {
    std::sort(values.begin(), values.end());
    values.erase(std::unique(values.begin(), values.end()), values.end());
}

bool isLyricLike(const core::TMidiEvent& ev) {
    return ev.isMeta(kMetaLyric) || (ev.isMeta(kMetaText) && isSyllableText(ev));
}

double rangeFit(std::int32_t median) {
    // Falls off by 1/12 per semitone outside 55..79. A median of 85 gives 1 - 6/12 = 0.5, and a
    // median of 43 or lower gives 0.
    std::int32_t distance = 0;
    if (median < kSingingLow)
        distance = kSingingLow - median;
    else if (median > kSingingHigh)
        distance = median - kSingingHigh;
    return std::max(0.0, 1.0 - distance / 12.0);
}

// Share of notes that start while no other note sounds: a note sharing its onset
// with another, or starting while an earlier one is held longer than `tolerance`
// ticks, is not single.
double singleShare(const std::vector<Note>& notes, std::int32_t tolerance) {
    if (notes.empty())
        return 0.0;
    std::size_t single = 0;
    // 64-bit values and INT64_MIN keep onset + tolerance from overflowing and leave the first
    // group never overlapped.
    std::int64_t heldUntil = INT64_MIN; // latest end of the notes before the current onset group
    std::size_t i = 0;
    while (i < notes.size()) {
        std::size_t j = i;
        std::int64_t groupEnd = INT64_MIN;
        // A group is a run of equal onsets in list order, so equal onsets separated by other notes
        // form separate groups.
        while (j < notes.size() && notes[j].onset == notes[i].onset) {
            groupEnd = std::max<std::int64_t>(groupEnd, notes[j].end);
            ++j;
        }
        // A chord adds nothing, and a lone note adds one, while the divisor counts every note.
        // Tolerance 60, note A from 0 to 500: a note at 440 is single (500 > 500 fails), but a
        // note at 430 is not (500 > 490).
        const bool chord = j - i > 1;
        const bool overlapped = heldUntil > static_cast<std::int64_t>(notes[i].onset) + tolerance;
        if (!chord && !overlapped)
            ++single;
        heldUntil = std::max(heldUntil, groupEnd);
        i = j;
    }
    return static_cast<double>(single) / static_cast<double>(notes.size());
}

std::int32_t medianOf(const std::vector<Note>& notes) {
    std::vector<std::int32_t> pitches;
    pitches.reserve(notes.size());
    for (const Note& n : notes)
        pitches.push_back(n.pitch);
    // For an even count this is the lower middle: 4 pitches give sorted index 1. It is called only
    // with notes present, since size() - 1 wraps on an empty list.
    const auto middle = pitches.begin() + static_cast<std::ptrdiff_t>((pitches.size() - 1) / 2);
    std::nth_element(pitches.begin(), middle, pitches.end());
    return *middle;
}

int tierOf(const MelodyCandidate& c) {
    if (c.single < kMostlySingle)
        return 0;
    // The name is worth 2 and lyrics 1, so a melody-like name outranks lyrics, and both together
    // give tier 3.
    return (c.namedLikeMelody ? 2 : 0) + (c.withLyrics ? 1 : 0);
}

MelodyReason reasonOf(int tier) {
    switch (tier) {
    case 3:
        return MelodyReason::NameAndLyrics;
    case 2:
        return MelodyReason::TrackName;
    case 1:
        return MelodyReason::Lyrics;
    default:
        return MelodyReason::Shape;
    }
}

} // namespace

// Lowercasing touches only A–Z, and the test is a substring search, so "Lead Guitar" or "VOX 2"
// match as well.
bool namedLikeMelody(std::string_view trackName) {
    std::string lower(trackName);
    std::transform(lower.begin(), lower.end(), lower.begin(), lowerAscii);
    static constexpr std::array<std::string_view, 8> kWords{"melod",  "vocal",  "voice",  "vox",
                                                            "gesang", "singer", "sopran", "lead"};
    return std::any_of(kWords.begin(), kWords.end(),
                       [&](std::string_view word) { return lower.find(word) != std::string::npos; });
}

std::vector<std::int32_t> syllableTicks(const core::TMidiFile& song) {
    std::vector<std::int32_t> ticks;
    for (std::int32_t t = 0; t < song.TrackCount(); ++t)
        if (const core::TMidiTrack* track = song.GetTrack(t))
            for (const core::TMidiEvent& ev : track->Events)
                if (ev.isMeta(kMetaLyric) && holdsSyllable(core::EventText(ev)))
                    ticks.push_back(ev.Ticks);
    // The Soft Karaoke set is consulted only when no lyric meta event holds a syllable. Its event
    // indices are checked against the track before use.
    if (ticks.empty())
        if (const std::optional<SoftKaraokeSet> set = findSoftKaraoke(song))
            if (const core::TMidiTrack* track = song.GetTrack(set->track))
                for (const std::int32_t index : set->syllableEvents)
                    if (index >= 0 && index < track->EventCount()) {
                        const core::TMidiEvent& ev = track->Events[static_cast<std::size_t>(index)];
                        if (holdsSyllable(core::EventText(ev)))
                            ticks.push_back(ev.Ticks);
                    }
    sortUnique(ticks);
    return ticks;
}

std::vector<MelodyCandidate> melodyCandidates(const core::TMidiFile& song) {
    std::vector<MelodyCandidate> result;
    // Division 480 gives a tolerance of 60 ticks. A Division below 16, zero included, gives 1.
    const std::int32_t tolerance = std::max(1, song.Division() / 8);
    std::array<bool, 17> lyricChannel{}; // channels pointed at by tracks of lyrics without notes

    struct TrackNotes {
        std::int32_t track = 0;
        std::int32_t lyricLike = 0;
        bool named = false;
        std::map<std::int32_t, std::vector<Note>> byChannel;
    };
    std::vector<TrackNotes> tracks;

    for (std::int32_t t = 0; t < song.TrackCount(); ++t) {
        const core::TMidiTrack* track = song.GetTrack(t);
        if (!track)
            continue;
        TrackNotes tn;
        tn.track = t;
        tn.named = namedLikeMelody(track->GetName());
        std::array<bool, 17> usesChannel{};
        bool anyNote = false;
        // Open notes per channel and pitch, ended first in, first out.
        std::map<std::pair<std::int32_t, std::int32_t>, std::deque<std::size_t>> open;
        // Each open note is queued per channel and pitch, so two overlapping C4s on one channel
        // end in the order they started.
        for (const core::TMidiEvent& ev : track->Events) {
            if (isLyricLike(ev)) {
                ++tn.lyricLike;
                continue;
            }
            // Only channel messages 0x80–0xEF are looked at. Any of them, controllers included,
            // marks its channel as used before the percussion test below.
            if (ev.Status < 0x80 || ev.Status > 0xEF)
                continue;
            const std::int32_t channel = (ev.Status & 0x0F) + 1;
            usesChannel[static_cast<std::size_t>(channel)] = true;
            const std::uint8_t kind = ev.Status & 0xF0;
            const bool on = kind == 0x90 && ev.Data2 != 0;
            const bool off = kind == 0x80 || (kind == 0x90 && ev.Data2 == 0);
            if (on)
                anyNote = true;
            // Channel 10 sets anyNote and usesChannel but never yields notes, so it is never a
            // candidate.
            if (channel == kPercussionChannel)
                continue;
            std::vector<Note>& notes = tn.byChannel[channel];
            if (on) {
                // An index is stored rather than a pointer, because pushing onto `notes` may
                // reallocate it.
                open[{channel, ev.Data1}].push_back(notes.size());
                notes.push_back({ev.Ticks, ev.Ticks, ev.Data1});
            } else if (off) {
                auto it = open.find({channel, ev.Data1});
                // A note-off with no open note of that pitch is ignored.
                if (it != open.end() && !it->second.empty()) {
                    notes[it->second.front()].end = ev.Ticks;
                    it->second.pop_front();
                }
            }
        }
        // A track with at least three lyric-like events, no note-on, and channel messages on
        // exactly one channel points its lyrics at that channel. For example, a lyric track
        // holding only a program change on channel 4 marks channel 4.
        if (!anyNote && tn.lyricLike >= 3 && std::count(usesChannel.begin(), usesChannel.end(), true) == 1)
            for (std::size_t c = 1; c <= 16; ++c)
                if (usesChannel[c])
                    lyricChannel[c] = true;
        tracks.push_back(std::move(tn));
    }

    // How well each channel's onsets, over all its tracks, meet the syllables.
    std::array<double, 17> syllableMatch{};
    // With fewer than three syllables every match stays 0, so syllables can never decide.
    if (const std::vector<std::int32_t> syllables = syllableTicks(song);
        syllables.size() >= kFewestSyllables) {
        // Onsets are pooled per channel across all tracks, so one channel split over several
        // tracks is measured as a whole.
        std::array<std::vector<std::int32_t>, 17> onsets;
        for (const TrackNotes& tn : tracks)
            for (const auto& [channel, notes] : tn.byChannel)
                for (const Note& n : notes)
                    onsets[static_cast<std::size_t>(channel)].push_back(n.onset);
        for (std::size_t c = 1; c <= 16; ++c) {
            sortUnique(onsets[c]);
            if (onsets[c].empty())
                continue;
            const auto common = static_cast<double>(commonCount(onsets[c], syllables));
            // The share of syllables met, times the share of onsets that meet one. With 40
            // syllables, 50 onsets and 30 shared: 0.75 × 0.6 = 0.45, below the 0.5 needed to
            // decide.
            syllableMatch[c] = common / static_cast<double>(syllables.size()) * common /
                               static_cast<double>(onsets[c].size());
        }
    }

    // Largest note count of any candidate. It is at least 1 whenever a candidate exists, so the
    // division below is safe from zero.
    std::int32_t most = 0;
    for (const TrackNotes& tn : tracks) {
        for (const auto& [channel, notes] : tn.byChannel) {
            if (notes.empty())
                continue;
            MelodyCandidate c;
            c.track = tn.track;
            c.channel = channel;
            c.notes = static_cast<std::int32_t>(notes.size());
            c.single = singleShare(notes, tolerance);
            c.medianNote = medianOf(notes);
            c.namedLikeMelody = tn.named;
            // The track's own lyric-like events must number at least three and at least a quarter
            // of this channel's notes. 10 lyrics cover 40 notes but not 41. A channel marked by a
            // note-less lyric track also counts.
            c.withLyrics = (tn.lyricLike >= 3 && static_cast<std::int64_t>(tn.lyricLike) * 4 >= c.notes) ||
                           lyricChannel[static_cast<std::size_t>(channel)];
            c.syllables = syllableMatch[static_cast<std::size_t>(channel)];
            most = std::max(most, c.notes);
            result.push_back(c);
        }
    }
    // Single share squared, times range fit, times the square root of the note count relative to
    // `most`. Share 0.9, in range, 25 notes of a largest 100: 0.81 × 1 × 0.5 = 0.405.
    for (MelodyCandidate& c : result)
        c.score =
            c.single * c.single * rangeFit(c.medianNote) * std::sqrt(static_cast<double>(c.notes) / most);
    return result;
}

std::optional<MelodySuggestion> suggestMelodyChannel(const core::TMidiFile& song) {
    const std::vector<MelodyCandidate> candidates = melodyCandidates(song);
    double bestMatch = 0.0;
    for (const MelodyCandidate& c : candidates)
        bestMatch = std::max(bestMatch, c.syllables);
    // When the best match reaches 0.5, only candidates within 0.1 of it stay in the race.
    const bool syllablesDecide = bestMatch >= kSyllableEvidence;
    const MelodyCandidate* best = nullptr;
    for (const MelodyCandidate& c : candidates) {
        if (syllablesDecide && c.syllables < bestMatch - kSyllableMargin)
            continue;
        if (!best) {
            best = &c;
            continue;
        }
        const int tier = tierOf(c);
        const int bestTier = tierOf(*best);
        // Tier wins first, then score, then the lower channel. For the same channel on two tracks,
        // the earlier track stays best.
        if (tier != bestTier ? tier > bestTier
                             : (c.score != best->score ? c.score > best->score : c.channel < best->channel))
            best = &c;
    }
    // No candidate remains only when the song has no note on any channel other than 10.
    if (!best)
        return std::nullopt;
    MelodySuggestion s;
    s.channel = best->channel;
    s.track = best->track;
    if (const core::TMidiTrack* track = song.GetTrack(best->track))
        s.trackName = track->GetName();
    const int tier = tierOf(*best);
    // Syllables is reported only for a tier-0 winner while syllables narrowed the field. A winner
    // of tier 1 or more reports its tier even then.
    s.reason = tier == 0 && syllablesDecide ? MelodyReason::Syllables : reasonOf(tier);
    return s;
}

} // namespace versilla::song
