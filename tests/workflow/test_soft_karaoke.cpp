// Soft Karaoke (.kar) lyrics: opening text events as rows, writing them back as
// text events, lyric events or both, the lyric-kind check, LRC and file names.
#include "WorkflowFixture.h"

#include "song/SoftKaraoke.h"

using namespace workflowtest;

namespace {

// Row text of a line break in the assignment list; the expected rows below compare against this
// single Windows-1252 byte.
const std::string kBreak = "\xB6";

// Appends a text meta event (type 0x01), the event kind Soft Karaoke keeps its syllables in, and
// returns the track so calls can be chained.
Track& text(Track& t, std::int32_t tick, const std::string& s) { return t.meta(tick, 0x01, s); }

/// (tick, text) of every text event (0x01) of a track.
Lyrics textsOf(const core::TMidiFile& song, int track)
{
    // When GetTrack gives no track the result stays empty, so asking for a track the song lacks
    // yields no texts rather than a failure.
    Lyrics out;
    if (const core::TMidiTrack* t = song.GetTrack(track))
        for (const core::TMidiEvent& ev : t->Events)
            if (ev.isMeta(0x01))
                out.emplace_back(ev.Ticks, std::string(core::EventText(ev)));
    return out;
}

// Drops the header lines that start with '@' (such as "@K…" and "@T…") so only the syllables and
// markers are compared; the empty check keeps t.second[0] from reading past an empty text.
Lyrics withoutHeaders(const Lyrics& texts)
{
    Lyrics out;
    for (const auto& t : texts)
        if (t.second.empty() || t.second[0] != '@')
            out.push_back(t);
    return out;
}

/// 120 BPM, 480 ticks a quarter (480 ticks = 500 ms). Track 1 "Words" holds the
/// Soft Karaoke texts, track 2 the notes of channel 1.
std::string karSong()
{
    // At 120 BPM and 480 ticks a quarter, each tick is 500/480 ms, so tick 720 is 750 ms and tick
    // 1200 is 1250 ms.
    Track conductor;
    conductor.bpm(0, 120).timeSignature(0, 4, 2).end(3840);
    Track words;
    words.name(0, "Words");
    text(words, 0, "@KMIDI KARAOKE FILE");
    text(words, 0, "@TLied");
    // The leading backslash and the slash at 1200 both open a new line, and each becomes a
    // line-break row at its syllable's time; "Hal" and "lo " join into one word because "Hal" has
    // no space.
    text(words, 480, "\\Hal");
    text(words, 720, "lo ");
    text(words, 960, "Welt");
    text(words, 1200, "/Wie ");
    text(words, 1440, "geht's");
    // The leading space ends the word "geht's" before it rather than starting a word of its own.
    text(words, 1680, " dir?");
    words.end(3840);
    Track melody;
    // A note on channel 1 every 240 ticks, so every syllable's tick falls on a melody note.
    for (int tick = 0; tick < 3840; tick += 240)
        melody.noteOn(tick, 1, 60).noteOff(tick + 200, 1, 60);
    melody.end(3840);
    return songBytes(1, 480, {conductor, words, melody});
}

// Rows after opening karSong(): the no-space byte marks "Hal" as joined to "lo", and trailing
// spaces are not kept in the row texts.
const std::vector<std::string> kKarRows = {kBreak, "Hal\xA4", "lo", "Welt", kBreak, "Wie", "geht's", "dir?"};

// The three values that must survive a write and reopen: time in ms, text and absolute ticks; the
// defaulted == compares them field by field.
struct RowKey {
    std::int32_t zeit;
    std::string text;
    std::int32_t gesticks;
    friend bool operator==(const RowKey&, const RowKey&) = default;
};

std::vector<RowKey> rowKeys(const lyrics::AssignmentList& list)
{
    std::vector<RowKey> out;
    for (const auto& r : list.rows())
        out.push_back({r.zeit, r.text, r.gesticks});
    return out;
}

} // namespace

TEST_F(WorkflowTest, OpensSoftKaraokeTextsAsRows)
{
    ASSERT_TRUE(openBytes(karSong(), "lied.kar").done());
    EXPECT_EQ(rowTexts(ws->list()), kKarRows);
    // Each line break shares time and ticks with the syllable it came with, e.g. the slash on
    // "Wie" at tick 1200 gives two rows at 1250 ms.
    const std::vector<RowKey> expected = {{500, kBreak, 480},     {500, "Hal\xA4", 480}, {750, "lo", 720},
                                          {1000, "Welt", 960},    {1250, kBreak, 1200},  {1250, "Wie", 1200},
                                          {1500, "geht's", 1440}, {1750, "dir?", 1680}};
    EXPECT_EQ(rowKeys(ws->list()), expected);
    EXPECT_TRUE(ws->listFromSoftKaraoke());
    // A .kar keeps its name; the snapshot (panes, undo) holds the rows too.
    EXPECT_EQ(ws->facts().path, (dir / "lied.kar").string());
    EXPECT_EQ(ws->rowSnapshot().size(), kKarRows.size());
    ASSERT_TRUE(ws->lyricKinds().softKaraoke.has_value());
    // Track 1 holds the six syllables; the two markers are not counted as syllables.
    EXPECT_EQ(*ws->lyricKinds().softKaraoke, (song::LyricKindCount{1, 6}));
    EXPECT_TRUE(ws->lyricKinds().lyricEvents.empty());
    EXPECT_EQ(ws->songTitle(), "Lied");
}

TEST(SoftKaraokeImport, WordsMarkersAndOddTexts)
{
    struct Case {
        const char* what;
        std::vector<std::string> texts;
        std::vector<std::string> rows;
    };
    const Case cases[] = {
        {"syllables joined until a space", {"Twin", "kle ", "lit", "tle"}, {"Twin\xA4", "kle ", "lit\xA4", "tle "}},
        {"a leading space ends the word before", {"a", " b"}, {"a ", "b "}},
        {"a marker ends the word before", {"lame,", "/Lit", "tle"}, {"lame, ", kBreak, "Lit\xA4", "tle "}},
        {"a marker alone is only a line break", {"\\x", "/", "y"}, {kBreak, "x ", kBreak, "y "}},
        {"hyphens and inner spaces are protected", {"rock-n roll "}, {"rock\xACn\xB7roll "}},
        {"UTF-8 is read as its characters", {"M\xC3\xA4" "d", "chen"}, {"M\xE4" "d\xA4", "chen "}},
        {"control characters go, blank texts give nothing", {"x\n", "   ", " y"}, {"x ", "y "}},
    };
    // The header sits at tick 0 and each text follows 10 ticks after the one before.
    for (const Case& c : cases) {
        Track words;
        text(words, 0, "@KMIDI KARAOKE FILE");
        std::int32_t tick = 0;
        for (const std::string& t : c.texts)
            text(words, tick += 10, t);
        words.end(tick + 10);
        // A song object with no playback attached, used only to parse the bytes.
        core::TMidiFile song(core::PlaybackSetup{nullptr, nullptr, false});
        song.AdoptBytes(songBytes(0, 96, {words}));
        const auto set = song::findSoftKaraoke(song);
        ASSERT_TRUE(set.has_value()) << c.what;
        std::vector<std::string> rows;
        // Imported rows keep their trailing space, unlike the list rows of kKarRows.
        for (const auto& r : song::importSoftKaraoke(song, *set, {}).rows)
            rows.push_back(r.text);
        EXPECT_EQ(rows, c.rows) << c.what;
    }
}

TEST(SoftKaraokeImport, FindsTheTrackOfTheSyllables)
{
    // A description text in track 0, "@K" and the syllables in track 1: track 1.
    Track first;
    text(first, 0, "Testing karaoke\n").end(100);
    Track words;
    text(words, 0, "@KMIDI KARAOKE FILE");
    text(words, 10, "\\La");
    text(words, 20, "la").end(100);
    core::TMidiFile song(core::PlaybackSetup{nullptr, nullptr, false});
    song.AdoptBytes(songBytes(1, 96, {first, words}));
    // The track with "@K" wins over track 0, whose text has neither the header nor a marker.
    const auto set = song::findSoftKaraoke(song);
    ASSERT_TRUE(set.has_value());
    EXPECT_EQ(set->track, 1);
    // Event 0 of track 1 is the header; events 1 and 2 are the syllables.
    EXPECT_EQ(set->syllableEvents, (std::vector<std::int32_t>{1, 2}));
    EXPECT_EQ(set->headers, (std::vector<std::string>{"@KMIDI KARAOKE FILE"}));

    // Plain text events without "@K" or markers are no karaoke.
    core::TMidiFile plain(core::PlaybackSetup{nullptr, nullptr, false});
    plain.AdoptBytes(songBytes(1, 96, {first}));
    EXPECT_FALSE(song::findSoftKaraoke(plain).has_value());
}

TEST_F(WorkflowTest, SoftKaraokeRoundTripGivesTheSameRows)
{
    ASSERT_TRUE(openBytes(karSong(), "lied.kar").done());
    const std::vector<RowKey> opened = rowKeys(ws->list());
    settings.lyricKind = song::LyricKind::SoftKaraoke;
    applySettings();
    ASSERT_TRUE(ws->writeLyrics().done());
    EXPECT_EQ(rowKeys(ws->list()), opened);

    // One set of syllables, in the track they came from; the headers kept and the missing ones added.
    const Lyrics expected = {{480, "\\Hal"}, {720, "lo "},      {960, "Welt "},
                             {1200, "/Wie "}, {1440, "geht's "}, {1680, "dir? "}};
    EXPECT_EQ(withoutHeaders(textsOf(*midi, 1)), expected);
    const Lyrics all = textsOf(*midi, 1);
    std::vector<std::string> headers;
    for (const auto& t : all)
        if (t.second[0] == '@')
            headers.push_back(t.second);
    // The two headers read on opening come first, then the ones the writer adds from the settings.
    EXPECT_EQ(headers, (std::vector<std::string>{"@KMIDI KARAOKE FILE", "@TLied", "@V0100", "@LGERM"}));
    // Writing Soft Karaoke alone leaves no lyric events in any track.
    for (int t = 0; t < midi->TrackCount(); ++t)
        EXPECT_TRUE(lyricsOf(*midi, t).empty()) << t;

    // Opening the written song again gives the same rows.
    writeAll(dir / "again.kar", readAll(data() / "Sylo1.dbf"));
    ASSERT_TRUE(ws->openFile((dir / "again.kar").string()).done());
    EXPECT_EQ(rowKeys(ws->list()), opened);
}

TEST_F(WorkflowTest, RetimedSoftKaraokeSyllableIsWrittenAtItsNewTime)
{
    ASSERT_TRUE(openBytes(karSong(), "lied.kar").done());
    settings.lyricKind = song::LyricKind::SoftKaraoke;
    applySettings();
    // "lo" from 750 ms to 800 ms; the line break of the second line from 1250 ms to 1100 ms.
    ASSERT_TRUE(ws->list().setCurrentPosition(2));
    ASSERT_TRUE(ws->list().setZeit(800));
    // post() returns no value when the edit was accepted.
    ASSERT_FALSE(ws->list().post().has_value());
    ASSERT_TRUE(ws->list().setCurrentPosition(4));
    ASSERT_EQ(ws->list().row(4).text, kBreak);
    ASSERT_TRUE(ws->list().setZeit(1100));
    ASSERT_FALSE(ws->list().post().has_value());
    ASSERT_TRUE(ws->writeLyrics().done());

    // A line break away from its syllable is a marker of its own, at its own time.
    const Lyrics expected = {{480, "\\Hal"}, {768, "lo "},  {960, "Welt "},     {1056, "/"},
                             {1200, "Wie "}, {1440, "geht's "}, {1680, "dir? "}};
    EXPECT_EQ(withoutHeaders(textsOf(*midi, 1)), expected);
    EXPECT_EQ(rowTexts(ws->list()), kKarRows);
    EXPECT_EQ(ws->list().row(4).zeit, 1100);
}

TEST_F(WorkflowTest, WritingBothGivesEqualSyllablesAtEqualTicks)
{
    ASSERT_TRUE(openBytes(karSong(), "lied.kar").done());
    settings.lyricKind = song::LyricKind::Both;
    applySettings();
    ASSERT_TRUE(ws->writeLyrics().done());

    // Lyric events go to the text track (notes of channel 1), text events stay in track 1.
    std::vector<std::int32_t> lyricTicks;
    // "\r" is the lyric-event form of a line break; leaving those out keeps only the six syllables
    // for the tick comparison.
    for (const auto& [tick, t] : lyricsOf(*midi, 2))
        if (t != "\r")
            lyricTicks.push_back(tick);
    std::vector<std::int32_t> textTicks;
    for (const auto& [tick, t] : withoutHeaders(textsOf(*midi, 1)))
        textTicks.push_back(tick);
    EXPECT_EQ(lyricTicks, (std::vector<std::int32_t>{480, 720, 960, 1200, 1440, 1680}));
    EXPECT_EQ(textTicks, lyricTicks);
    const song::LyricKindsReport& kinds = ws->lyricKinds();
    EXPECT_FALSE(kinds.disagree);
    ASSERT_EQ(kinds.lyricEvents.size(), 1u);
    // The lyric events land in track 2, the track of the channel 1 notes, while the Soft Karaoke
    // count stays in track 1.
    EXPECT_EQ(kinds.lyricEvents[0], (song::LyricKindCount{2, 6}));
    EXPECT_EQ(kinds.softKaraoke, (song::LyricKindCount{1, 6}));
    // The list is read back from the lyric events: the same syllables.
    EXPECT_EQ(rowTexts(ws->list()).size(), kKarRows.size());
}

TEST_F(WorkflowTest, LyricEventsReplaceTheSoftKaraokeSyllablesTheListCameFrom)
{
    ASSERT_TRUE(openBytes(karSong(), "lied.kar").done());
    // Writing lyric events removes the text syllables from track 1 and leaves only its two header
    // lines.
    ASSERT_TRUE(ws->writeLyrics().done()); // the default: lyric events
    EXPECT_TRUE(withoutHeaders(textsOf(*midi, 1)).empty());
    EXPECT_EQ(textsOf(*midi, 1).size(), 2u); // the header lines stay
    // Eight lyric events: the six syllables and the two line breaks.
    EXPECT_EQ(lyricsOf(*midi, 2).size(), 8u);
    EXPECT_FALSE(ws->lyricKinds().softKaraoke.has_value());
    EXPECT_FALSE(ws->listFromSoftKaraoke());
}

TEST_F(WorkflowTest, SongWithLyricEventsKeepsItsTextEventsAsBefore)
{
    Track conductor;
    conductor.bpm(0, 120).end(1920);
    Track melody;
    text(melody, 0, "@KMIDI KARAOKE FILE");
    text(melody, 480, "/Alt");
    // The song has lyric events, so the "@K" text and "/Alt" are not read as rows and are left as
    // they were when writing.
    melody.noteOn(480, 1, 60).lyric(480, "Neu ").noteOn(960, 1, 62).end(1920);
    ASSERT_TRUE(openBytes(songBytes(1, 480, {conductor, melody})).done());
    EXPECT_EQ(rowTexts(ws->list()), (std::vector<std::string>{"Neu"}));
    EXPECT_FALSE(ws->listFromSoftKaraoke());
    EXPECT_EQ(ws->facts().path, (dir / "song.mid").string());
    ASSERT_TRUE(ws->writeLyrics().done());
    EXPECT_EQ(textsOf(*midi, 1), (Lyrics{{0, "@KMIDI KARAOKE FILE"}, {480, "/Alt"}}));
    EXPECT_EQ(lyricsOf(*midi, 1), (Lyrics{{480, "Neu "}}));
}

TEST_F(WorkflowTest, SoftKaraokeWrittenIntoASongWithoutLyrics)
{
    Track conductor;
    conductor.name(0, "Mein Lied").bpm(0, 120).end(1920);
    Track melody;
    melody.noteOn(480, 1, 60).noteOn(960, 1, 62).end(1920);
    ASSERT_TRUE(openBytes(songBytes(1, 480, {conductor, melody})).done());
    // appendRow returns no value on success; "Hal" carries the no-space mark, so it is written
    // without a trailing space.
    for (const auto& [zeit, t] : std::vector<std::pair<int, std::string>>{{500, "Hal\xA4"}, {1000, "lo"}}) {
        lyrics::Row row;
        row.zeit = zeit;
        row.text = t;
        row.mehrfach = 1;
        ASSERT_FALSE(ws->list().appendRow(row).has_value());
    }
    settings.lyricKind = song::LyricKind::SoftKaraoke;
    // With sprache set to 1 the language header written is "@LENGL" instead of the "@LGERM" seen
    // in the round trip.
    settings.sprache = 1;
    applySettings();
    ASSERT_TRUE(ws->writeLyrics().done());
    // The added headers lie at tick 0 and the title comes from the conductor's track name; 500 ms
    // and 1000 ms become ticks 480 and 960, and no marker is written since the list has no line
    // break.
    EXPECT_EQ(textsOf(*midi, 1), (Lyrics{{0, "@KMIDI KARAOKE FILE"},
                                        {0, "@V0100"},
                                        {0, "@LENGL"},
                                        {0, "@TMein Lied"},
                                        {480, "Hal"},
                                        {960, "lo "}}));
    EXPECT_TRUE(ws->listFromSoftKaraoke());
    EXPECT_EQ(rowTexts(ws->list()), (std::vector<std::string>{"Hal\xA4", "lo"}));
}

TEST(SoftKaraokeItems, LineBreaksBecomeMarkers)
{
    // The first field of each row is used directly as the event tick.
    const std::vector<song::RowToWrite> rows = {{10, kBreak}, {10, "Hal\xA4"}, {20, "lo"}, {25, kBreak},
                                                {30, "Welt"},  {40, kBreak},    {40, kBreak}};
    const auto items = song::softKaraokeItems(rows, {true, false}, {"@KX"});
    std::vector<std::pair<std::int32_t, std::string>> got;
    for (const auto& item : items) {
        EXPECT_EQ(item.type, 0x01);
        got.emplace_back(item.ticks, item.text);
    }
    // In these cases the break at the start turns into a backslash before its syllable, while each
    // later break becomes a lone "/" at its own tick, two breaks at one tick giving two markers.
    EXPECT_EQ(got, (std::vector<std::pair<std::int32_t, std::string>>{
                       {0, "@KX"}, {10, "\\Hal"}, {20, "lo "}, {25, "/"}, {30, "Welt "}, {40, "/"}, {40, "/"}}));
}

TEST(LyricKinds, DisagreementInTimeOrCount)
{
    struct Case {
        std::vector<std::int32_t> lyricTicks;
        std::vector<std::int32_t> textTicks;
        bool disagree;
        std::int32_t first;
    };
    // firstDifference counts syllables from 1: in the second case the second syllable differs in
    // time, giving 2; when only the count differs it stays 0.
    const Case cases[] = {{{10, 20}, {10, 20}, false, 0}, {{10, 20}, {10, 25}, true, 2}, {{10, 20}, {10}, true, 0}};
    for (const Case& c : cases) {
        // Track 0 holds the lyric events and track 1 the Soft Karaoke texts with "@K".
        Track lyricTrack;
        for (std::int32_t tick : c.lyricTicks)
            lyricTrack.lyric(tick, "la ");
        lyricTrack.end(100);
        Track textTrack;
        text(textTrack, 0, "@KMIDI KARAOKE FILE");
        for (std::int32_t tick : c.textTicks)
            text(textTrack, tick, "/la");
        textTrack.end(100);
        core::TMidiFile song(core::PlaybackSetup{nullptr, nullptr, false});
        song.AdoptBytes(songBytes(1, 96, {lyricTrack, textTrack}));
        const song::LyricKindsReport report = song::checkLyricKinds(song);
        EXPECT_EQ(report.disagree, c.disagree);
        EXPECT_EQ(report.firstDifference, c.first);
        ASSERT_EQ(report.lyricEvents.size(), 1u);
        EXPECT_EQ(report.lyricEvents[0].syllables, static_cast<std::int32_t>(c.lyricTicks.size()));
        EXPECT_EQ(report.softKaraoke->syllables, static_cast<std::int32_t>(c.textTicks.size()));
    }
}

TEST(Lrc, OneLinePerLyricLineWithSyllableTimes)
{
    auto row = [](std::int32_t zeit, std::string t) {
        lyrics::Row r;
        r.zeit = zeit;
        r.text = std::move(t);
        return r;
    };
    // The break at 0 opens the first line and gives it no time of its own; the two breaks at 2005
    // and 2100 start just one new line, and the -5 ms row is shown as 00:00.00.
    const std::vector<lyrics::Row> rows = {row(0, kBreak),        row(1234, "Hal\xA4"), row(1500, "lo"),
                                           row(2005, "Welt"),      row(2005, kBreak),    row(2100, kBreak),
                                           row(65432, "rock\xACn\xB7roll"), row(-5, "\xE4")};
    // Each line's time is its first syllable's; times are rounded to hundredths (1234 ms gives
    // 01.23, 2005 ms gives 02.01), the protected hyphen and space are written as "-" and " ", and
    // the text is turned into UTF-8.
    EXPECT_EQ(song::lrcOfRows(rows, "Lied \xE4"), "[ti:Lied \xC3\xA4]\n"
                                                   "[00:01.23]<00:01.23>Hal<00:01.50>lo <00:02.01>Welt\n"
                                                   "[01:05.43]<01:05.43>rock-n roll <00:00.00>\xC3\xA4\n");
    EXPECT_EQ(song::lrcOfRows({}, ""), "");
    // 6 000 000 ms is 100 minutes, so the minutes field grows past two digits.
    EXPECT_EQ(song::lrcTime(6000000), "100:00.00");
}

TEST(SaveNames, FollowWhatIsWritten)
{
    using K = song::LyricKind;
    struct Case {
        const char* name;
        K kind;
        const char* proposed;
        const char* saved;
    };
    // A .kar written as lyric events is proposed as lied.mid but, kept under its own name, becomes
    // lied.kar.mid; writing both keeps .kar, while a bare name is proposed as it is and saved with
    // .mid.
    const Case cases[] = {
        {"lied.kar", K::SoftKaraoke, "lied.kar", "lied.kar"}, {"lied.mid", K::SoftKaraoke, "lied.kar", "lied.mid"},
        {"lied", K::SoftKaraoke, "lied.kar", "lied.kar"},     {"lied.kar", K::LyricEvents, "lied.mid", "lied.kar.mid"},
        {"lied.MID", K::LyricEvents, "lied.MID", "lied.MID"}, {"lied.kar", K::Both, "lied.mid", "lied.kar"},
        {"lied", K::Both, "lied", "lied.mid"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(song::proposedSaveName(c.name, c.kind), c.proposed) << c.name;
        EXPECT_EQ(song::savedSongName(c.name, c.kind), c.saved) << c.name;
    }
}

TEST_F(WorkflowTest, SavingAsSoftKaraokeProposesKar)
{
    ASSERT_TRUE(openBytes(karSong(), "lied.kar").done());
    settings.lyricKind = song::LyricKind::SoftKaraoke;
    applySettings();
    FakeChooser chooser;
    // An answer without an extension is saved with .kar, and the prefix passed to save() is put
    // before the proposed name.
    chooser.saveAnswer = (dir / "neu").string();
    RecordingPrompter p;
    ASSERT_TRUE(ws->save(p, chooser, "Karaoke_").done());
    EXPECT_EQ(chooser.seenProposed, "Karaoke_lied.kar");
    // No lyrics were written before saving, and the saved file equals the opened bytes.
    EXPECT_EQ(readAll(dir / "neu.kar"), karSong());
}
