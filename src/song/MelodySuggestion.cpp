#include "song/MelodySuggestion.h"

#include "core/TMidiFile.h"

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
constexpr double kMostlySingle = 0.6;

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

bool isLyricLike(const core::TMidiEvent& ev) {
    return ev.isMeta(kMetaLyric) || (ev.isMeta(kMetaText) && isSyllableText(ev));
}

double rangeFit(std::int32_t median) {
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
    std::int64_t heldUntil = INT64_MIN; // latest end of the notes before the current onset group
    std::size_t i = 0;
    while (i < notes.size()) {
        std::size_t j = i;
        std::int64_t groupEnd = INT64_MIN;
        while (j < notes.size() && notes[j].onset == notes[i].onset) {
            groupEnd = std::max<std::int64_t>(groupEnd, notes[j].end);
            ++j;
        }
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
    const auto middle = pitches.begin() + static_cast<std::ptrdiff_t>((pitches.size() - 1) / 2);
    std::nth_element(pitches.begin(), middle, pitches.end());
    return *middle;
}

int tierOf(const MelodyCandidate& c) {
    if (c.single < kMostlySingle)
        return 0;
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

bool namedLikeMelody(std::string_view trackName) {
    std::string lower(trackName);
    std::transform(lower.begin(), lower.end(), lower.begin(), lowerAscii);
    static constexpr std::array<std::string_view, 8> kWords{"melod",  "vocal",  "voice",  "vox",
                                                            "gesang", "singer", "sopran", "lead"};
    return std::any_of(kWords.begin(), kWords.end(),
                       [&](std::string_view word) { return lower.find(word) != std::string::npos; });
}

std::vector<MelodyCandidate> melodyCandidates(const core::TMidiFile& song) {
    std::vector<MelodyCandidate> result;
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
        for (const core::TMidiEvent& ev : track->Events) {
            if (isLyricLike(ev)) {
                ++tn.lyricLike;
                continue;
            }
            if (ev.Status < 0x80 || ev.Status > 0xEF)
                continue;
            const std::int32_t channel = (ev.Status & 0x0F) + 1;
            usesChannel[static_cast<std::size_t>(channel)] = true;
            const std::uint8_t kind = ev.Status & 0xF0;
            const bool on = kind == 0x90 && ev.Data2 != 0;
            const bool off = kind == 0x80 || (kind == 0x90 && ev.Data2 == 0);
            if (on)
                anyNote = true;
            if (channel == kPercussionChannel)
                continue;
            std::vector<Note>& notes = tn.byChannel[channel];
            if (on) {
                open[{channel, ev.Data1}].push_back(notes.size());
                notes.push_back({ev.Ticks, ev.Ticks, ev.Data1});
            } else if (off) {
                auto it = open.find({channel, ev.Data1});
                if (it != open.end() && !it->second.empty()) {
                    notes[it->second.front()].end = ev.Ticks;
                    it->second.pop_front();
                }
            }
        }
        if (!anyNote && tn.lyricLike >= 3 && std::count(usesChannel.begin(), usesChannel.end(), true) == 1)
            for (std::size_t c = 1; c <= 16; ++c)
                if (usesChannel[c])
                    lyricChannel[c] = true;
        tracks.push_back(std::move(tn));
    }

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
            c.withLyrics = (tn.lyricLike >= 3 && static_cast<std::int64_t>(tn.lyricLike) * 4 >= c.notes) ||
                           lyricChannel[static_cast<std::size_t>(channel)];
            most = std::max(most, c.notes);
            result.push_back(c);
        }
    }
    for (MelodyCandidate& c : result)
        c.score =
            c.single * c.single * rangeFit(c.medianNote) * std::sqrt(static_cast<double>(c.notes) / most);
    return result;
}

std::optional<MelodySuggestion> suggestMelodyChannel(const core::TMidiFile& song) {
    const std::vector<MelodyCandidate> candidates = melodyCandidates(song);
    const MelodyCandidate* best = nullptr;
    for (const MelodyCandidate& c : candidates) {
        if (!best) {
            best = &c;
            continue;
        }
        const int tier = tierOf(c);
        const int bestTier = tierOf(*best);
        if (tier != bestTier ? tier > bestTier
                             : (c.score != best->score ? c.score > best->score : c.channel < best->channel))
            best = &c;
    }
    if (!best)
        return std::nullopt;
    MelodySuggestion s;
    s.channel = best->channel;
    s.track = best->track;
    if (const core::TMidiTrack* track = song.GetTrack(best->track))
        s.trackName = track->GetName();
    s.reason = reasonOf(tierOf(*best));
    return s;
}

} // namespace versilla::song
