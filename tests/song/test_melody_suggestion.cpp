// The melody channel proposed when a song is opened with no melody channel chosen.
#include "SmfBytes.h"
#include "core/TMidiFile.h"
#include "song/MelodySuggestion.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

using namespace versilla;
using namespace songtest;

namespace {

constexpr unsigned kDivision = 96;

// A track body built event by event.
struct TrackBody {
    std::string body;

    TrackBody& name(const std::string& text) {
        body += vlq(0) + bytes({0xFF, 0x03}) + vlq(static_cast<std::uint32_t>(text.size())) + text;
        return *this;
    }
    TrackBody& meta(int type, const std::string& text, std::uint32_t delta = 0) {
        body += vlq(delta) + bytes({0xFF, type}) + vlq(static_cast<std::uint32_t>(text.size())) + text;
        return *this;
    }
    TrackBody& event(std::uint32_t delta, int status, int d1, int d2) {
        body += vlq(delta) + bytes({status, d1, d2});
        return *this;
    }
    TrackBody& program(int channel, int number) {
        body += vlq(0) + bytes({0xC0 + channel - 1, number});
        return *this;
    }
    /// One note after `gap` ticks, sounding `length` ticks.
    TrackBody& note(int channel, int pitch, std::uint32_t length, std::uint32_t gap = 0) {
        event(gap, 0x90 + channel - 1, pitch, 100);
        return event(length, 0x80 + channel - 1, pitch, 64);
    }
    /// `pitches` struck together after `gap` ticks, sounding `length` ticks.
    TrackBody& chord(int channel, const std::vector<int>& pitches, std::uint32_t length,
                     std::uint32_t gap = 0) {
        for (std::size_t i = 0; i < pitches.size(); ++i)
            event(i == 0 ? gap : 0, 0x90 + channel - 1, pitches[i], 90);
        for (std::size_t i = 0; i < pitches.size(); ++i)
            event(i == 0 ? length : 0, 0x80 + channel - 1, pitches[i], 64);
        return *this;
    }
    /// `count` notes of a line that climbs and falls around `centre`.
    TrackBody& line(int channel, int centre, int count, std::uint32_t length = kDivision) {
        static const int steps[] = {0, 2, 4, 5, 4, 2, 0, -1, -3, -1};
        for (int i = 0; i < count; ++i)
            note(channel, centre + steps[i % 10], length);
        return *this;
    }
};

std::string songOf(const std::vector<TrackBody>& tracks) {
    std::string smf = header(1, static_cast<unsigned>(tracks.size()), kDivision);
    for (const TrackBody& t : tracks)
        smf += track(t.body + endOfTrack());
    return smf;
}

std::optional<song::MelodySuggestion> suggestFor(const std::string& bytesOfSong) {
    core::TMidiFile song;
    song.ReadBytes(bytesOfSong);
    return song::suggestMelodyChannel(song);
}

std::string slurp(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

} // namespace

// The corpus songs whose melody is known from their sources: the proposal is
// that channel, whatever else plays beside it.
TEST(MelodySuggestion, CorpusSongsWithKnownMelodies) {
    struct Case {
        const char* file;
        std::int32_t channel;
    };
    const Case cases[] = {
        {"real/dmidiplayer/Schubert_Standchen.mid", 1}, // "Melody" beside two piano tracks
        {"real/dmidiplayer/mozart_aveverum.mid", 5},    // "Soprano" beside strings, choir, organ
        {"real/dmidiplayer/haendel_hallelujah.mid", 1}, // "S" holds the lyrics; strings play more notes
        {"real/dmidiplayer/schubert_avemaria.mid", 1},  // "Melody", lyrics in a track without notes
        {"real/jazz-soft/test-karaoke-kar.mid", 1},     // notes in their own track, karaoke text apart
        {"real/shkyrockett/twelve-whole-note-lyrics.mid", 1},
        {"generated/kommt_ein_vogel.mid", 1},
        {"generated/twinkle_twinkle.mid", 1}, // chords on channels 2 and 3
        {"generated/haenschen_klein.mid", 1}, // "melody:mel" beside a bass
        {"crafted/lyrics_whitespace.mid", 1},
        {"crafted/copyright_lyric_no_tempo.mid", 1},
        {"crafted/two_melody_tracks_same_channel.mid", 1},
        // Soft Karaoke syllables on the "Solo" line, doubled in sixths; a busier
        // arpeggio and a bass that also strikes on every syllable play beside it.
        {"real/dmidiplayer/twinkle.kar", 16},
    };
    for (const Case& c : cases) {
        const std::string bytesOfSong = slurp(std::string(VERSILLA_CORPUS_DIR) + "/" + c.file);
        ASSERT_FALSE(bytesOfSong.empty()) << c.file;
        const auto suggestion = suggestFor(bytesOfSong);
        ASSERT_TRUE(suggestion.has_value()) << c.file;
        EXPECT_EQ(suggestion->channel, c.channel) << c.file;
    }
}

TEST(MelodySuggestion, ReasonsAndTrackOfTheProposal) {
    const auto standchen =
        suggestFor(slurp(std::string(VERSILLA_CORPUS_DIR) + "/real/dmidiplayer/Schubert_Standchen.mid"));
    ASSERT_TRUE(standchen);
    EXPECT_EQ(standchen->track, 1);
    EXPECT_EQ(standchen->trackName, "Melody");
    EXPECT_EQ(standchen->reason, song::MelodyReason::NameAndLyrics);

    const auto hallelujah =
        suggestFor(slurp(std::string(VERSILLA_CORPUS_DIR) + "/real/dmidiplayer/haendel_hallelujah.mid"));
    ASSERT_TRUE(hallelujah);
    EXPECT_EQ(hallelujah->track, 6);
    EXPECT_EQ(hallelujah->reason, song::MelodyReason::Lyrics);

    const auto twinkle =
        suggestFor(slurp(std::string(VERSILLA_CORPUS_DIR) + "/real/dmidiplayer/twinkle.kar"));
    ASSERT_TRUE(twinkle);
    EXPECT_EQ(twinkle->track, 5);
    EXPECT_EQ(twinkle->trackName, "Solo");
    EXPECT_EQ(twinkle->reason, song::MelodyReason::Syllables);
}

TEST(MelodySuggestion, SyllablesSitOnTheMelodyNotes) {
    // A busy accompaniment in singing range, one note per beat, and a voice on
    // every second beat that doubles its tune in thirds: by shape alone the
    // accompaniment wins, though it also strikes at every syllable.
    constexpr std::uint32_t kBeat = kDivision;
    constexpr int kVoiceNotes = 30;
    TrackBody accompaniment;
    accompaniment.line(2, 67, 2 * kVoiceNotes, kBeat);
    TrackBody voice;
    for (int i = 0; i < kVoiceNotes; ++i)
        voice.chord(3, {64 + i % 5, 68 + i % 5}, 2 * kBeat);

    struct Case {
        const char* what;
        TrackBody syllables; // a track without notes, its own first
        std::int32_t channel;
        song::MelodyReason reason;
    };
    std::vector<Case> cases;
    {
        TrackBody t;
        for (int i = 0; i < kVoiceNotes; ++i)
            t.meta(0x05, "la ", i == 0 ? 0 : 2 * kBeat);
        cases.push_back({"lyric events on the voice", t, 3, song::MelodyReason::Syllables});
    }
    {
        TrackBody t;
        t.meta(0x01, "@KMIDI KARAOKE FILE");
        for (int i = 0; i < kVoiceNotes; ++i)
            t.meta(0x01, i == 0 ? "\\la " : "la ", i == 0 ? 0 : 2 * kBeat);
        cases.push_back({"Soft Karaoke text on the voice", t, 3, song::MelodyReason::Syllables});
    }
    {
        // Lyric events are the song's syllables; its Soft Karaoke text, here
        // between the voice notes, counts only without them.
        TrackBody t;
        t.meta(0x01, "@KMIDI KARAOKE FILE");
        for (int i = 0; i < kVoiceNotes; ++i) {
            t.meta(0x05, "la ", i == 0 ? 0 : kBeat);
            t.meta(0x01, i == 0 ? "\\la " : "la ", kBeat);
        }
        cases.push_back({"lyric events before text", t, 3, song::MelodyReason::Syllables});
    }
    {
        // Syllables a few ticks away from every note are no evidence.
        TrackBody t;
        for (int i = 0; i < kVoiceNotes; ++i)
            t.meta(0x05, "la ", i == 0 ? 5 : 2 * kBeat);
        cases.push_back({"syllables beside the notes", t, 2, song::MelodyReason::Shape});
    }
    {
        // Line breaks and blanks are no syllables, even on the voice's notes.
        TrackBody t;
        for (int i = 0; i < kVoiceNotes; ++i)
            t.meta(0x05, i % 2 ? " \r" : "/", i == 0 ? 0 : 2 * kBeat);
        cases.push_back({"only line breaks", t, 2, song::MelodyReason::Shape});
    }
    for (const Case& c : cases) {
        const auto s = suggestFor(songOf({c.syllables, accompaniment, voice}));
        ASSERT_TRUE(s) << c.what;
        EXPECT_EQ(s->channel, c.channel) << c.what;
        EXPECT_EQ(s->reason, c.reason) << c.what;
    }
}

TEST(MelodySuggestion, NamedTrackWinsOverABusierLine) {
    TrackBody conductor;
    TrackBody flute;
    flute.name("Flute").line(2, 72, 80);
    TrackBody singer;
    singer.name("Gesang").line(4, 67, 20);
    const auto s = suggestFor(songOf({conductor, flute, singer}));
    ASSERT_TRUE(s);
    EXPECT_EQ(s->channel, 4);
    EXPECT_EQ(s->track, 2);
    EXPECT_EQ(s->reason, song::MelodyReason::TrackName);
}

TEST(MelodySuggestion, ShapeDecidesWithoutNamesOrLyrics) {
    struct Case {
        const char* what;
        std::vector<TrackBody> tracks;
        std::int32_t channel;
    };
    std::vector<Case> cases;
    {
        // A track named like a melody that plays chords is no melody: the single line wins.
        TrackBody chords;
        chords.name("Melody");
        for (int i = 0; i < 40; ++i)
            chords.chord(2, {60, 64, 67}, kDivision);
        TrackBody tune;
        tune.line(3, 69, 30);
        cases.push_back({"chords named Melody", {chords, tune}, 3});
    }
    {
        // Twice as many bass notes, far below singing range.
        TrackBody bass;
        bass.line(5, 36, 60);
        TrackBody tune;
        tune.line(6, 65, 30);
        cases.push_back({"bass line", {bass, tune}, 6});
    }
    {
        // Drums never carry the melody, however many notes they have.
        TrackBody drums;
        for (int i = 0; i < 100; ++i)
            drums.note(10, 38, kDivision / 2);
        TrackBody tune;
        tune.line(7, 64, 8);
        cases.push_back({"drums", {drums, tune}, 7});
    }
    {
        // Held notes ringing through the next ones make an accompaniment; a legato
        // line whose notes overlap by a few ticks stays a melody.
        TrackBody ringing;
        for (int i = 0; i < 40; ++i) {
            ringing.event(i == 0 ? 0 : kDivision / 2, 0x97, 60 + (i % 8), 80); // channel 8
            if (i >= 2)
                ringing.event(0, 0x87, 60 + ((i - 2) % 8), 64);
        }
        TrackBody legato;
        for (int i = 0; i < 30; ++i) {
            const int pitch = 62 + (i % 5);
            legato.event(i == 0 ? 0 : kDivision - 2, 0x90 + 8, pitch, 100); // channel 9
            if (i > 0)
                legato.event(2, 0x80 + 8, 62 + ((i - 1) % 5), 64);
        }
        cases.push_back({"ringing against legato", {ringing, legato}, 9});
    }
    {
        // Two single lines in singing range: the one with more notes.
        TrackBody few;
        few.line(11, 67, 12);
        TrackBody many;
        many.line(12, 62, 48);
        cases.push_back({"more notes", {few, many}, 12});
    }
    for (const Case& c : cases) {
        const auto s = suggestFor(songOf(c.tracks));
        ASSERT_TRUE(s) << c.what;
        EXPECT_EQ(s->channel, c.channel) << c.what;
        EXPECT_EQ(s->reason, song::MelodyReason::Shape) << c.what;
    }
}

TEST(MelodySuggestion, LyricsTrackWithoutNotesPointsAtItsChannel) {
    TrackBody accompaniment;
    accompaniment.line(2, 67, 60);
    TrackBody voice;
    voice.line(3, 64, 30);
    TrackBody lyrics;
    lyrics.program(3, 52);
    for (const char* syllable : {"Hal", "lo ", "Welt ", "wie ", "geht's"})
        lyrics.meta(0x05, syllable, kDivision);
    const auto s = suggestFor(songOf({accompaniment, voice, lyrics}));
    ASSERT_TRUE(s);
    EXPECT_EQ(s->channel, 3);
    EXPECT_EQ(s->reason, song::MelodyReason::Lyrics);
}

TEST(MelodySuggestion, NoProposalWithoutPitchedNotes) {
    TrackBody drums;
    for (int i = 0; i < 20; ++i)
        drums.note(10, 36, kDivision);
    EXPECT_FALSE(suggestFor(songOf({drums})));
    TrackBody empty;
    empty.meta(0x05, "la");
    EXPECT_FALSE(suggestFor(songOf({empty})));
    core::TMidiFile nothing;
    EXPECT_FALSE(song::suggestMelodyChannel(nothing));
}

TEST(MelodySuggestion, TrackNamesReadLikeAMelody) {
    for (const char* name :
         {"Melody", "MELODIE", "Lead Vocals", "voice 1", "Gesang", "Soprano", "Vox", "Singer"})
        EXPECT_TRUE(song::namedLikeMelody(name)) << name;
    for (const char* name : {"", "Piano", "Bass", "Drums", "Strings I", "Organo", "S"})
        EXPECT_FALSE(song::namedLikeMelody(name)) << name;
}
