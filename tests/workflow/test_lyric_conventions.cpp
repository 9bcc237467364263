// Lyrics as real songs write them: lyric events in the karaoke convention (a
// word begins with a blank, "/" a line, "\" a verse) and converters' track
// labels in front of the syllables.
#include "WorkflowFixture.h"

#include "song/LyricImport.h"
#include "song/SoftKaraoke.h"

#include <set>

using namespace workflowtest;

namespace {

// Row text the workspace lists for a break; each lyric event beginning with "/" or "\" opens one.
const std::string kBreak = "\xB6";
const fs::path kCorpus = VERSILLA_CORPUS_DIR;

// Parses a file straight into a song, without the workspace, so its raw events can be counted.
std::unique_ptr<core::TMidiFile> readSong(const fs::path& path)
{
    auto song = std::make_unique<core::TMidiFile>(core::PlaybackSetup{nullptr, nullptr, false});
    song->AdoptBytes(readAll(path));
    return song;
}

/// Lyric event texts of the whole song that begin with "/" or "\".
int markedLyrics(const core::TMidiFile& song)
{
    // Meta type 0x05 is the lyric event; an empty text is skipped before its first byte is read.
    int n = 0;
    for (std::int32_t t = 0; t < song.TrackCount(); ++t)
        for (const core::TMidiEvent& ev : song.GetTrack(t)->Events)
            if (ev.isMeta(0x05)) {
                const std::string_view text = core::EventText(ev);
                n += !text.empty() && (text[0] == '/' || text[0] == '\\');
            }
    return n;
}

} // namespace

TEST_F(WorkflowTest, LyricEventsInTheKaraokeConventionOpenAsCleanSyllables)
{
    struct Case {
        const char* file;
        std::vector<std::string> firstRows;
    };
    const Case cases[] = {
        {"real/dmidiplayer/schubert_avemaria.mid",
         {"A\xA4", "ve", "Ma\xA4", "ri\xA4", "a!", "Jung\xA4", "frau", "mild,\xA4", kBreak, "Er\xA4", "h\xF6\xA4", "re"}},
        {"real/dmidiplayer/haendel_hallelujah.mid",
         {"Hal\xA4", "le\xA4", "lu\xA4", "jah,", "Hal\xA4", "le\xA4", "lu\xA4", "jah,\xA4", kBreak, "Hal\xA4"}},
    };
    for (const Case& c : cases) {
        const auto rawSong = readSong(kCorpus / c.file);
        const core::TMidiFile& raw = *rawSong;
        // The raw song is checked for the convention before the workspace opens the same bytes.
        EXPECT_TRUE(song::lyricEventsFollowKaraokeConvention(raw)) << c.file;
        ASSERT_TRUE(openBytes(readAll(kCorpus / c.file), "song.mid").done()) << c.file;
        const std::vector<std::string> rows = rowTexts(ws->list());
        ASSERT_GT(rows.size(), c.firstRows.size()) << c.file;
        EXPECT_EQ(std::vector<std::string>(rows.begin(), rows.begin() + c.firstRows.size()), c.firstRows) << c.file;
        // Rows other than breaks are syllables, and their count must match what the lyric-kind
        // check recorded on opening.
        int breaks = 0;
        int syllables = 0;
        for (const std::string& row : rows) {
            if (row == kBreak) {
                ++breaks;
                continue;
            }
            ++syllables;
            // No blank (protected or not) or marker in front, the no-space mark only
            // last. ("jah, Hal" in one event keeps its inner blank as "jah,·Hal".)
            EXPECT_NE(row[0], '\xB7') << c.file << ": " << row;
            EXPECT_NE(row[0], ' ') << c.file << ": " << row;
            EXPECT_NE(row[0], '/') << c.file << ": " << row;
            EXPECT_NE(row[0], '\\') << c.file << ": " << row;
            // The first no-space mark must be the last byte: in "mild,\xA4" it is found at 5, the
            // size minus one. A row that does not end with the mark must have none at all.
            EXPECT_EQ(row.find('\xA4'), row.back() == '\xA4' ? row.size() - 1 : std::string::npos)
                << c.file << ": " << row;
        }
        // Each "/" or "\" event becomes one break row, so the two counts agree.
        EXPECT_EQ(breaks, markedLyrics(raw)) << c.file;
        // The lyric-kind check counts what opening took.
        ASSERT_EQ(ws->lyricKinds().lyricEvents.size(), 1u) << c.file;
        EXPECT_EQ(ws->lyricKinds().lyricEvents[0].syllables, syllables) << c.file;
    }
}

// Every other corpus song with lyric events opens exactly as each lyric event
// on its own gives its rows; only the two songs above follow the convention.
TEST(LyricConventions, SongsInTheSystemsOwnConventionImportAsBefore)
{
    std::set<std::string> karaoke;
    int compared = 0;
    for (const auto& entry : fs::recursive_directory_iterator(kCorpus)) {
        const auto ext = entry.path().extension();
        if (ext != ".mid" && ext != ".kar")
            continue;
        const auto songPtr = readSong(entry.path());
        const core::TMidiFile& song = *songPtr;
        if (song::lyricEventsFollowKaraokeConvention(song)) {
            karaoke.insert(entry.path().filename().string());
            continue;
        }
        // Expected rows are each lyric event imported alone, joined in track and event order;
        // importing the whole song must give the same rows.
        std::vector<std::string> expected;
        for (std::int32_t t = 0; t < song.TrackCount(); ++t)
            for (const core::TMidiEvent& ev : song.GetTrack(t)->Events)
                if (ev.isMeta(0x05)) {
                    std::vector<song::ImportedLyric> pieces;
                    song::importEventLyric(core::EventText(ev), pieces);
                    for (const auto& piece : pieces)
                        expected.push_back(piece.text);
                }
        std::vector<std::string> got;
        for (const song::ImportRow& row : song::importSongLyrics(song, song::buildTempoList(song), nullptr))
            got.push_back(row.text);
        EXPECT_EQ(got, expected) << entry.path();
        // A song counts as compared only when it has lyric rows, and at least six such songs must
        // exist.
        compared += !expected.empty();
    }
    // Exactly the two songs of the test above may follow the convention.
    EXPECT_EQ(karaoke, (std::set<std::string>{"schubert_avemaria.mid", "haendel_hallelujah.mid"}));
    EXPECT_GE(compared, 6);
}

TEST_F(WorkflowTest, WritingASongInTheKaraokeConventionUsesTheSystemsOwn)
{
    ASSERT_TRUE(openBytes(readAll(kCorpus / "real/dmidiplayer/schubert_avemaria.mid")).done());
    const std::vector<std::string> before = rowTexts(ws->list());
    ASSERT_TRUE(ws->writeLyrics().done());

    // After writing, the song in the workspace no longer follows the karaoke convention.
    EXPECT_FALSE(song::lyricEventsFollowKaraokeConvention(*midi));
    int lineBreaks = 0;
    for (std::int32_t t = 0; t < midi->TrackCount(); ++t)
        for (const auto& [tick, text] : lyricsOf(*midi, t)) {
            ASSERT_FALSE(text.empty());
            EXPECT_TRUE(text[0] != ' ' && text[0] != '/' && text[0] != '\\') << text;
            // Breaks are written as "\r" events, one for each marked lyric of the file as read
            // from disk.
            lineBreaks += text == "\r";
        }
    EXPECT_EQ(lineBreaks, markedLyrics(*readSong(kCorpus / "real/dmidiplayer/schubert_avemaria.mid")));
    // Read back from the song: the same rows.
    EXPECT_EQ(rowTexts(ws->list()), before);
}

// Written as Soft Karaoke text events, a verse ("\") stays a verse.
TEST_F(WorkflowTest, VersesOfKaraokeConventionLyricsStayVersesAsTextEvents)
{
    const fs::path file = kCorpus / "real/dmidiplayer/haendel_hallelujah.mid";
    const auto raw = readSong(file);
    // Counts the events of one meta type whose text begins with the marker.
    auto count = [](const core::TMidiFile& song, std::uint8_t type, char marker) {
        int n = 0;
        for (std::int32_t t = 0; t < song.TrackCount(); ++t)
            for (const core::TMidiEvent& ev : song.GetTrack(t)->Events)
                if (ev.isMeta(type)) {
                    const std::string_view text = core::EventText(ev);
                    n += !text.empty() && text[0] == marker;
                }
        return n;
    };
    const int verses = count(*raw, 0x05, '\\');
    ASSERT_GT(verses, 0);
    ASSERT_TRUE(openBytes(readAll(file)).done());
    // Soft Karaoke writes the lyrics as text events, meta type 0x01, which the counts below look
    // at.
    settings.lyricKind = song::LyricKind::SoftKaraoke;
    applySettings();
    ASSERT_TRUE(ws->writeLyrics().done());
    EXPECT_EQ(count(*midi, 0x01, '\\'), verses);
    // Lines and verses together account for every marked lyric event of the source.
    EXPECT_EQ(count(*midi, 0x01, '\\') + count(*midi, 0x01, '/'), markedLyrics(*raw));
}

TEST(LyricConventions, ConverterTrackLabelsAreNoSyllables)
{
    struct Case {
        const char* text;
        bool label;
    };
    // In these cases, only a word followed by " track", with blanks around it allowed, is a label.
    // "track" alone, a word ending in "track", and one with a leading "/" are not labels.
    const Case cases[] = {
        {"notes/lyric track", true}, {"lyric track", true}, {"note track", true}, {" Note Track ", true},
        {"gchord track", true},      {"track", false},      {"Soundtrack", false}, {"/lyric track", false},
        {"Words", false},            {"Hal", false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(song::isTrackLabel(c.text), c.label) << c.text;

    // Only in front of the first syllable: later the same text is sung.
    Track words;
    // Event 1 is a label in front of the first syllable and is left out. Event 3 has the same text
    // after "/La" and is kept, which gives syllable events 2 and 3.
    words.meta(0, 0x01, "@KMIDI KARAOKE FILE");
    words.meta(0, 0x01, "lyric track");
    words.meta(10, 0x01, "/La");
    words.meta(20, 0x01, " lyric track");
    words.end(100);
    core::TMidiFile song(core::PlaybackSetup{nullptr, nullptr, false});
    song.AdoptBytes(songBytes(0, 96, {words}));
    const auto set = song::findSoftKaraoke(song);
    ASSERT_TRUE(set.has_value());
    EXPECT_EQ(set->syllableEvents, (std::vector<std::int32_t>{2, 3}));
}

TEST_F(WorkflowTest, KaraokeFilesFromAConverterOpenWithoutTheirTrackLabels)
{
    for (const char* file : {"generated/kommt_ein_vogel.mid", "generated/twinkle_twinkle.mid"}) {
        ASSERT_TRUE(openBytes(readAll(kCorpus / file)).done()) << file;
        const std::vector<std::string> rows = rowTexts(ws->list());
        ASSERT_FALSE(rows.empty()) << file;
        EXPECT_EQ(rows[0], kBreak) << file; // "/" of the first syllable, no label before it
        int syllables = 0;
        for (const std::string& row : rows) {
            // No row may carry a label's word "track".
            EXPECT_EQ(row.find("track"), std::string::npos) << file << ": " << row;
            syllables += row != kBreak;
        }
        ASSERT_TRUE(ws->lyricKinds().softKaraoke.has_value()) << file;
        EXPECT_EQ(ws->lyricKinds().softKaraoke->syllables, syllables) << file;

        // Written as lyric events and as both kinds: the check finds nothing amiss.
        for (const song::LyricKind kind : {song::LyricKind::LyricEvents, song::LyricKind::Both}) {
            // Each kind starts from a fresh open of the file, so every write starts from the
            // file's own lyrics.
            ASSERT_TRUE(openBytes(readAll(kCorpus / file)).done()) << file;
            settings.lyricKind = kind;
            applySettings();
            ASSERT_TRUE(ws->writeLyrics().done()) << file;
            // The lyric-kind check must not flag a disagreement, and writing must keep the number
            // of rows.
            EXPECT_FALSE(ws->lyricKinds().disagree) << file << " kind " << static_cast<int>(kind);
            EXPECT_EQ(rowTexts(ws->list()).size(), rows.size()) << file;
        }
        // Restores the lyric-event kind so the next file opens with it rather than with Both.
        settings.lyricKind = song::LyricKind::LyricEvents;
        applySettings();
    }
}
