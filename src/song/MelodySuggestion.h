#pragma once
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace versilla::core {
class TMidiFile;
}

namespace versilla::song {

/// Why a channel was suggested as the melody: the first of these that holds
/// for the proposed candidate.
enum class MelodyReason {
    NameAndLyrics, ///< its track is named like a sung part and holds the lyrics
    TrackName,     ///< its track is named like a melody or a sung part
    Lyrics,        ///< its track holds the lyrics, or a track of lyrics uses only this channel
    Syllables,     ///< its notes start where the song's syllables stand
    Shape,         ///< one note at a time, in singing range, many notes
};

/// How one track's notes on one channel look as a melody.
struct MelodyCandidate {
    std::int32_t track = 0;
    std::int32_t channel = 0;     ///< 1..16
    std::int32_t notes = 0;       ///< note-ons with a velocity above 0
    double single = 0.0;          ///< share of notes that start while no other note of theirs sounds
    std::int32_t medianNote = 0;  ///< median note number
    bool namedLikeMelody = false; ///< see namedLikeMelody()
    bool withLyrics = false;      ///< the lyrics of the song belong to this track or channel
    /// How well the channel's notes meet the song's syllables (see syllableTicks()),
    /// over all tracks: share of syllable ticks with a note-on of the channel ×
    /// share of the channel's note-on ticks that hold a syllable; 0 when the song
    /// has fewer than 3 syllable ticks.
    double syllables = 0.0;
    double score = 0.0; ///< shape score: single² × range fit × √(notes / most notes of any candidate)
};

/// The channel most likely to carry the sung melody, with the track that decided it.
struct MelodySuggestion {
    std::int32_t channel = 0; ///< 1..16
    std::int32_t track = -1;  ///< the track whose notes decided it
    std::string trackName;    ///< that track's name (Windows-1252 bytes as read)
    MelodyReason reason = MelodyReason::Shape;
};

/// True when a track name reads like a melody or a sung part: it contains, in
/// any case, "melod", "vocal", "voice", "vox", "gesang", "singer", "sopran" or
/// "lead". Never fails.
bool namedLikeMelody(std::string_view trackName);

/// The ticks of the song's timed syllables, ascending, each once: those of its
/// lyric events (0x05), or, when none of them holds a syllable, those of its
/// Soft Karaoke syllables (findSoftKaraoke). A text holds a syllable when it has
/// a character other than blanks, control characters, "/" and "\". Never fails.
std::vector<std::int32_t> syllableTicks(const core::TMidiFile& song);

/// Every (track, channel) pair with notes, except channel 10 (percussion), in
/// track order and channel order, with its measures. Never fails.
std::vector<MelodyCandidate> melodyCandidates(const core::TMidiFile& song);

/// The channel to propose as melody channel.
///
/// The song's syllables are the strongest evidence: with a best syllable match
/// (MelodyCandidate::syllables) of at least 0.5,
/// only the candidates within 0.1 of that best match take part, so the channel
/// the syllables are sung on beats a busier or more singable line, even one that
/// doubles its tune in thirds. Among those taking part (all candidates when the
/// syllables do not decide), a candidate that plays mostly one note at a time
/// (at least 60 % single notes) ranks first when its track is named like a
/// melody, then when it holds the lyrics (lyric events, or text events as
/// karaoke files use them, at least 3 and a quarter as many as its notes; a
/// track of lyrics without notes points at the one channel its other events
/// use); among equals the higher shape score wins, then the lower channel.
/// None when the song has no notes outside channel 10. Never fails.
std::optional<MelodySuggestion> suggestMelodyChannel(const core::TMidiFile& song);

} // namespace versilla::song
