// Writing the assignment list into the song: lyric texts, where they go, copyright
// notices, the working copies, reading back and what is carried over.
#include "WorkflowFixture.h"

#include "song/LyricForms.h"
#include "song/LyricWriting.h"

using namespace workflowtest;

namespace {

// The test FormsOfRowTexts shows how these four row markers become event text: a PARA row becomes
// "\r", PHY becomes "-", PSP becomes a space, and a trailing NOSP keeps the syllable from getting
// the space it would otherwise get.
const std::string PARA = "\xB6";
const std::string NOSP = "\xA4";
const std::string PSP = "\xB7";
const std::string PHY = "\xAC";

/// Format 1, 480 ticks per quarter, 120 BPM: a conductor track ending at 3840
/// (4000 ms) and a melody track with a note-on every quarter, ending at `melodyEnd`.
std::string baseSong(const std::vector<std::pair<int, std::string>>& lyrics = {}, int melodyEnd = 3840,
                     int conductorLyricTick = -1)
{
    // At 480 ticks per quarter and 120 BPM one quarter is 500 ms, so the conductor's end at 3840
    // ticks (8 quarters) gives the song its 4000 ms; the optional "weg " lyric lets a test put a
    // lyric outside the melody track.
    Track conductor;
    conductor.bpm(0, 120).timeSignature(0, 4, 2);
    if (conductorLyricTick >= 0)
        conductor.lyric(conductorLyricTick, "weg ");
    conductor.end(3840);
    Track melody;
    // `next` walks `lyrics`, which must be sorted by tick. Lyrics before a note's tick are added
    // ahead of its note-on, and lyrics at that tick right after it. For {{960, "la "}}, the
    // note-on at 960 comes first and then the lyric.
    std::size_t next = 0;
    for (int tick = 0; tick < melodyEnd; tick += 480) {
        while (next < lyrics.size() && lyrics[next].first < tick) {
            melody.lyric(lyrics[next].first, lyrics[next].second);
            ++next;
        }
        melody.noteOn(tick, 1, 60);
        while (next < lyrics.size() && lyrics[next].first == tick) {
            melody.lyric(lyrics[next].first, lyrics[next].second);
            ++next;
        }
        melody.noteOff(tick + 400, 1, 60);
    }
    // Lyrics at or past `melodyEnd` never meet a loop tick, so they are added here, after the last
    // note-off and before the end event.
    for (; next < lyrics.size(); ++next)
        melody.lyric(lyrics[next].first, lyrics[next].second);
    melody.end(melodyEnd);
    return songBytes(1, 480, {conductor, melody});
}

} // namespace

class WritingTest : public WorkflowTest {
protected:
    // appendRow returns a refusal or nothing; on a refusal the message group and number are
    // printed. ASSERT in a void helper returns only from the helper, so the calling test goes on.
    void addRow(std::int32_t zeit, const std::string& text, std::int32_t start = 0, std::int32_t mehrfach = 1)
    {
        lyrics::Row r;
        r.zeit = zeit;
        r.text = text;
        r.start = start;
        r.mehrfach = mehrfach;
        auto refusal = ws->list().appendRow(r);
        ASSERT_FALSE(refusal.has_value()) << refusal->message.group << "/" << refusal->message.number;
    }
    // The position must be set before start and mehrfach are changed, and post() then commits the
    // edit; a value returned by post() is a refusal.
    void setStartMehrfach(int pos, std::int32_t start, std::int32_t mehrfach)
    {
        ASSERT_TRUE(ws->list().setCurrentPosition(pos));
        ASSERT_TRUE(ws->list().setStart(start));
        ASSERT_TRUE(ws->list().setMehrfach(mehrfach));
        ASSERT_FALSE(ws->list().post().has_value());
    }
    // Every write goes through here so each test also checks that the observer saw as many busy
    // calls as idle calls, whatever the outcome.
    song::CommandResult write()
    {
        song::CommandResult r = ws->writeLyrics();
        EXPECT_EQ(observer.busyCalls, observer.idleCalls);
        return r;
    }
};

// Each case gives a row text, whether the next row is a line break, and the event text expected. A
// syllable before a break gets no space, "lo   " keeps a single trailing space, and an empty row
// gives two spaces.
TEST(LyricEventText, FormsOfRowTexts)
{
    struct Case {
        std::string row;
        bool nextIsBreak;
        std::string event;
    };
    const Case cases[] = {
        {"Hal" + NOSP, false, "Hal"},
        {"lo", true, "lo"},
        {"Welt", false, "Welt "},
        {PARA, false, "\r"},
        {"rock" + PHY + "n" + PSP + "roll", false, "rock-n roll "},
        {"lo   ", false, "lo "},
        {"", false, "  "},
    };
    for (const Case& c : cases)
        EXPECT_EQ(song::lyricEventText(c.row, c.nextIsBreak), c.event) << c.row;
}

// At 480 ticks per quarter and 120 BPM, 500 ms is one quarter, so rows at 500, 1000, 1500 and 2000
// ms land at ticks 480, 960, 1440 and 1920.
TEST_F(WritingTest, WritesRowsAsLyricEventsAndReadsThemBack)
{
    ASSERT_TRUE(openBytes(baseSong()).done());
    addRow(500, "Hal" + NOSP);
    addRow(1000, "lo");
    addRow(1000, PARA);
    addRow(1500, "Welt");
    addRow(2000, "rock" + PHY + "n" + PSP + "roll");
    ASSERT_TRUE(ws->list().marks().listChanged);

    const song::CommandResult r = write();
    ASSERT_TRUE(r.done()) << r.error;
    EXPECT_EQ(observer.keys.back(), " 5text1");

    // "lo" is followed by the PARA row at the same tick, so it is written without a space. "Hal"
    // loses its space through NOSP.
    const Lyrics expected = {{480, "Hal"}, {960, "lo"}, {960, "\r"}, {1440, "Welt "}, {1920, "rock-n roll "}};
    EXPECT_EQ(lyricsOf(*midi, 1), expected);
    // The working copy Sylo1.dbf on disk holds the same lyric events as the song in memory.
    core::TMidiFile onDisk(core::PlaybackSetup{nullptr, nullptr, false});
    onDisk.ReadBytes(readAll(data() / "Sylo1.dbf"));
    EXPECT_EQ(lyricsOf(onDisk, 1), expected);

    // Read back: the syllable before the line break has lost its space, so it comes back with "¤".
    EXPECT_EQ(rowTexts(ws->list()), (std::vector<std::string>{"Hal" + NOSP, "lo" + NOSP, PARA, "Welt",
                                                              "rock" + PHY + "n" + PSP + "roll"}));
    // rows[1] is "lo" at 960 ticks: zeit comes back as 1000 ms, and achtel is 4.0, that is 960 /
    // 240.
    const auto rows = ws->list().rows();
    EXPECT_EQ(rows[1].zeit, 1000);
    EXPECT_EQ(rows[1].strzeit, "0:00:01.000");
    EXPECT_EQ(rows[1].gesticks, 960);
    EXPECT_DOUBLE_EQ(rows[1].achtel, 4.0);

    // A successful write leaves the song unsaved and marked as written, and clears listChanged and
    // writeUndoEnabled while setting staffRefresh. Both snapshots then hold the five rows read
    // back.
    EXPECT_TRUE(ws->flags().songUnsaved);
    EXPECT_TRUE(ws->flags().lyricsWritten);
    EXPECT_FALSE(ws->list().marks().listChanged);
    EXPECT_FALSE(ws->list().marks().writeUndoEnabled);
    EXPECT_FALSE(ws->list().marks().bulkUpdate);
    EXPECT_TRUE(ws->list().marks().staffRefresh);
    EXPECT_STREQ(ws->undoHintKey(), song::kUndoHintAfterWrite);
    EXPECT_EQ(ws->undoSnapshot().size(), 5u);
    EXPECT_EQ(ws->rowSnapshot().size(), 5u);
}

// 1000 ms is 960 ticks, where baseSong put a note-on, so the lyric must follow that note-on
// directly with a delta of 0.
TEST_F(WritingTest, NoteOnComesBeforeALyricAtTheSameTick)
{
    ASSERT_TRUE(openBytes(baseSong()).done());
    addRow(1000, "la"); // 960 ticks, where a note-on sits
    ASSERT_TRUE(write().done());
    const core::TMidiTrack* t = midi->GetTrack(1);
    int lyricAt = -1;
    // The loop keeps the index of the last lyric event; only one row was written, so that is the
    // new lyric. ASSERT_GT(0) also ensures an event exists before it.
    for (int i = 0; i < t->EventCount(); ++i)
        if (t->GetEvent(i)->isMeta(0x05))
            lyricAt = i;
    ASSERT_GT(lyricAt, 0);
    EXPECT_EQ(t->GetEvent(lyricAt)->Ticks, 960);
    EXPECT_EQ(t->GetEvent(lyricAt)->DeltaTicks, 0);
    EXPECT_EQ(t->GetEvent(lyricAt - 1)->Status, 0x90);
    EXPECT_EQ(t->GetEvent(lyricAt - 1)->Ticks, 960);
}

// The conductor holds "weg " at 960, so the list reads two rows from two tracks. After writing,
// track 0 has no lyric left and track 1 holds both in tick order.
TEST_F(WritingTest, LyricsOfOtherTracksMoveIntoTheTextTrack)
{
    ASSERT_TRUE(openBytes(baseSong({{480, "eins "}}, 3840, 960)).done());
    EXPECT_EQ(ws->list().rowCount(), 2);
    ASSERT_TRUE(write().done());
    EXPECT_TRUE(lyricsOf(*midi, 0).empty());
    EXPECT_EQ(lyricsOf(*midi, 1), (Lyrics{{480, "eins "}, {960, "weg "}}));
}

// Track 1 has notes only on channel 2, and track 2 has a raw event followed by a channel 1 note,
// so textspur 1 selects track 2.
TEST_F(WritingTest, TextTrackChoice)
{
    Track conductor;
    conductor.bpm(0, 120).end(100);
    Track second;
    second.noteOn(10, 2, 60).end(100);
    Track third;
    third.raw(5, std::string("\xC0\x01", 2)).noteOn(20, 1, 62).end(100);
    const std::string bytes = songBytes(1, 96, {conductor, second, third});

    settings.textspur = 1;
    applySettings();
    ASSERT_TRUE(openBytes(bytes).done());
    addRow(100, "la");
    ASSERT_TRUE(write().done());
    EXPECT_EQ(lyricsOf(*midi, 2).size(), 1u);

    // No track has notes on channel 3, so writing is refused with 1/5 as an information box. The
    // list written before is reused without reopening.
    settings.textspur = 3;
    applySettings();
    song::CommandResult none = write();
    EXPECT_EQ(none.outcome, song::Outcome::Refused);
    ASSERT_TRUE(none.message.has_value());
    EXPECT_EQ(none.message->message, (MessageId{1, 5}));
    EXPECT_EQ(none.message->appendText, " 2 1 ");
    EXPECT_EQ(none.message->icon, PromptIcon::Information);

    // With neither a text channel nor a melody channel set, writing is refused with 1/4.
    settings.textspur = 0;
    settings.melodie = 0;
    applySettings();
    song::CommandResult blank = write();
    EXPECT_EQ(blank.outcome, song::Outcome::Refused);
    EXPECT_EQ(blank.message->message, (MessageId{1, 4}));

    // One track: always track 0, whatever the setting.
    Track only;
    // For a single-track song chooseTextTrack returns the int32 alternative holding 0 for every
    // textspur tried, including 0 and 17.
    only.noteOn(10, 5, 60).end(100);
    core::TMidiFile single(core::PlaybackSetup{nullptr, nullptr, false});
    single.ReadBytes(songBytes(0, 96, {only}));
    for (int textspur : {0, 1, 5, 17})
        EXPECT_EQ(std::get<std::int32_t>(song::chooseTextTrack(single, textspur)), 0) << textspur;
}

// The voice track is the only one with channel 2 notes, so with textspur 0 and melodie 2 the lyric
// goes to track 2, and the result hands back channel 2 instead of raising a message.
TEST_F(WritingTest, BlankTextChannelWritesIntoTheMelodyTrackAndHandsTheChannelBack)
{
    Track conductor;
    conductor.bpm(0, 120).end(100);
    Track accompaniment;
    accompaniment.noteOn(10, 1, 48).end(100);
    Track voice;
    voice.noteOn(20, 2, 64).end(100);
    const std::string bytes = songBytes(1, 96, {conductor, accompaniment, voice});

    settings.textspur = 0;
    settings.melodie = 2;
    applySettings();
    ASSERT_TRUE(openBytes(bytes).done());
    addRow(100, "la");
    song::CommandResult first = write();
    ASSERT_TRUE(first.done());
    EXPECT_EQ(lyricsOf(*midi, 2).size(), 1u);
    EXPECT_TRUE(lyricsOf(*midi, 1).empty());
    // No box: the caller makes the melody channel the text channel and says so.
    EXPECT_FALSE(first.message.has_value());
    EXPECT_EQ(first.textChannelFromMelody, 2);

    // The tempo change writes by the same rule instead of refusing with 1/4.
    song::CommandResult tempo = ws->changeTempo(100);
    // The streamed part prints the message number only when the assertion fails, or 0 if there is
    // no message.
    ASSERT_TRUE(tempo.done()) << (tempo.message ? tempo.message->message.number : 0);
    EXPECT_EQ(tempo.textChannelFromMelody, 2);
    EXPECT_EQ(lyricsOf(*midi, 2).size(), 1u);
    EXPECT_TRUE(lyricsOf(*midi, 1).empty());

    // A chosen text channel wins and is not told about.
    settings.textspur = 1;
    applySettings();
    // Reopening the same bytes starts over, so channel 1 leads to track 1, and
    // textChannelFromMelody stays empty.
    ASSERT_TRUE(openBytes(bytes).done());
    addRow(100, "la");
    song::CommandResult chosen = write();
    ASSERT_TRUE(chosen.done());
    EXPECT_FALSE(chosen.message.has_value());
    EXPECT_FALSE(chosen.textChannelFromMelody.has_value());
    EXPECT_EQ(lyricsOf(*midi, 1).size(), 1u);

    // A melody channel without notes in any track: no text channel to use.
    settings.textspur = 0;
    // No track has channel 7 notes, so both writing and the tempo change are refused with the same
    // 1/4.
    settings.melodie = 7;
    applySettings();
    song::CommandResult none = write();
    EXPECT_EQ(none.outcome, song::Outcome::Refused);
    ASSERT_TRUE(none.message.has_value());
    EXPECT_EQ(none.message->message, (MessageId{1, 4}));
    // The tempo change agrees.
    song::CommandResult noTempo = ws->changeTempo(90);
    EXPECT_EQ(noTempo.outcome, song::Outcome::Refused);
    ASSERT_TRUE(noTempo.message.has_value());
    EXPECT_EQ(noTempo.message->message, (MessageId{1, 4}));
}

// The melody track ends at 960 ticks, but rows go up to 3000 ms (2880 ticks). The row at 960 sits
// on the end event itself, and the end event must move to the last lyric.
TEST_F(WritingTest, RowsAfterTheTextTracksEndAreWrittenAndTheEndMoves)
{
    // The melody track ends at 960 ticks; the song (conductor) lasts 4000 ms.
    ASSERT_TRUE(openBytes(baseSong({}, 960)).done());
    addRow(500, "vor");
    addRow(1000, "am");    // 960 ticks: at the end-of-track event
    addRow(3000, "sp\xE4t"); // 2880 ticks
    ASSERT_TRUE(write().done());
    EXPECT_EQ(lyricsOf(*midi, 1), (Lyrics{{480, "vor "}, {960, "am "}, {2880, "sp\xE4t "}}));
    const core::TMidiTrack* t = midi->GetTrack(1);
    const core::TMidiEvent* last = t->GetEvent(t->EventCount() - 1);
    EXPECT_TRUE(last->isMeta(0x2F));
    EXPECT_EQ(last->Ticks, 2880);
    EXPECT_EQ(ws->list().rowCount(), 3);
}

TEST_F(WritingTest, CopyrightNoticeComesBackOnlyWithTheSetting)
{
    // The notice lyric has no trailing space, so it reads back with PSP inside and NOSP at the
    // end.
    const std::string bytes = baseSong({{0, "(C) 2003"}, {960, "la "}});
    for (const bool copyright : {true, false}) {
        settings.copyright = copyright;
        applySettings();
        ASSERT_TRUE(openBytes(bytes).done());
        ASSERT_EQ(ws->copyrights().size(), 1u);
        ASSERT_EQ(rowTexts(ws->list()), (std::vector<std::string>{"(C)" + PSP + "2003" + NOSP, "la"}));
        ASSERT_TRUE(ws->list().removeAt(0));
        ASSERT_TRUE(write().done());
        if (copyright) {
            EXPECT_EQ(lyricsOf(*midi, 1), (Lyrics{{0, "(C) 2003"}, {0, "\r"}, {960, "la "}}));
            EXPECT_EQ(rowTexts(ws->list()),
                      (std::vector<std::string>{"(C)" + PSP + "2003" + NOSP, PARA, "la"}));
        } else {
            EXPECT_EQ(lyricsOf(*midi, 1), (Lyrics{{960, "la "}}));
        }
    }
}

TEST_F(WritingTest, StartAndMehrfachAreCarriedOver)
{
    settings.copyright = true;
    applySettings();

    // Notices first: carried by position past the notice rows.
    ASSERT_TRUE(openBytes(baseSong({{0, "(C) 2003"}, {960, "la "}, {1440, "le "}})).done());
    ASSERT_TRUE(ws->list().removeAt(0));
    setStartMehrfach(0, 1, 3);
    setStartMehrfach(1, 0, 2);
    ASSERT_TRUE(write().done());
    auto rows = ws->list().rows();
    ASSERT_EQ(rows.size(), 4u);
    EXPECT_EQ(std::make_pair(rows[0].start, rows[0].mehrfach), std::make_pair(0, 1));
    EXPECT_EQ(std::make_pair(rows[1].start, rows[1].mehrfach), std::make_pair(0, 1));
    EXPECT_EQ(std::make_pair(rows[2].start, rows[2].mehrfach), std::make_pair(1, 3));
    EXPECT_EQ(std::make_pair(rows[3].start, rows[3].mehrfach), std::make_pair(0, 2));

    // A notice in the middle: carried by tick and text, not shifted onto the wrong rows.
    ASSERT_TRUE(openBytes(baseSong({{480, "eins "}, {960, "(C) 2003"}, {1440, "zwei "}})).done());
    ASSERT_TRUE(ws->list().removeAt(1));
    setStartMehrfach(0, 1, 4);
    setStartMehrfach(1, 0, 5);
    ASSERT_TRUE(write().done());
    rows = ws->list().rows();
    ASSERT_EQ(rows.size(), 4u);
    EXPECT_EQ(rows[0].text, "eins");
    EXPECT_EQ(std::make_pair(rows[0].start, rows[0].mehrfach), std::make_pair(1, 4));
    EXPECT_EQ(rows[1].text, "(C)" + PSP + "2003" + NOSP);
    EXPECT_EQ(std::make_pair(rows[1].start, rows[1].mehrfach), std::make_pair(0, 1));
    EXPECT_EQ(rows[2].text, PARA);
    EXPECT_EQ(std::make_pair(rows[2].start, rows[2].mehrfach), std::make_pair(0, 1));
    EXPECT_EQ(rows[3].text, "zwei");
    EXPECT_EQ(std::make_pair(rows[3].start, rows[3].mehrfach), std::make_pair(0, 5));
}

// After the first write Sylo3 holds the opened bytes, Sylo1 holds the new copy, no Sylo2 exists,
// and the song now names Sylo1. The second write moves the previous Sylo1 contents into Sylo3.
TEST_F(WritingTest, WorkingCopiesRotate)
{
    const std::string original = baseSong({{480, "a "}});
    ASSERT_TRUE(openBytes(original).done());
    editText(0, "b");
    ASSERT_TRUE(write().done());
    const std::string first = readAll(data() / "Sylo1.dbf");
    EXPECT_EQ(readAll(data() / "Sylo3.dbf"), original);
    EXPECT_FALSE(fs::exists(data() / "Sylo2.dbf"));
    EXPECT_EQ(midi->FileName(), (data() / "Sylo1.dbf").string());

    editText(0, "c");
    ASSERT_TRUE(write().done());
    EXPECT_EQ(readAll(data() / "Sylo3.dbf"), first);
    EXPECT_EQ(lyricsOf(*midi, 1), (Lyrics{{480, "c "}}));
}

TEST_F(WritingTest, FileFailuresKeepThePreviousWorkingCopy)
{
    ASSERT_TRUE(openBytes(baseSong({{480, "a "}})).done());
    editText(0, "b");
    const std::string before = readAll(data() / "Sylo1.dbf");

    // A folder in the place of a working copy cannot be deleted or replaced.
    for (const char* blocked : {"Sylo3.dbf", "Sylo2.dbf"}) {
        fs::create_directories(data() / blocked / "inside");
        const song::CommandResult r = write();
        EXPECT_EQ(r.outcome, song::Outcome::Failed) << blocked;
        EXPECT_NE(r.error.find(blocked), std::string::npos) << r.error;
        EXPECT_EQ(readAll(data() / "Sylo1.dbf"), before);
        EXPECT_EQ(lyricsOf(*midi, 1), (Lyrics{{480, "a "}}));
        EXPECT_EQ(rowTexts(ws->list()), std::vector<std::string>{"b"});
        EXPECT_TRUE(ws->list().marks().listChanged);
        EXPECT_FALSE(ws->list().marks().bulkUpdate);
        fs::remove_all(data() / blocked);
    }
    ASSERT_TRUE(write().done());
    EXPECT_EQ(lyricsOf(*midi, 1), (Lyrics{{480, "b "}}));
}

TEST(RemoveAndWait, ClearMessageWhenAFileCannotBeDeleted)
{
    // The process id gives each run its own folder. The folder holds a child, so it cannot be
    // removed, and removeAndWait must give up within 2 s with a message naming it. A path that
    // does not exist counts as success.
    const fs::path dir = fs::temp_directory_path() / ("versilla_remove_" + std::to_string(::getpid()));
    fs::create_directories(dir / "Sylo3.dbf" / "x");
    const auto start = std::chrono::steady_clock::now();
    const song::SongStatus s = song::removeAndWait(dir / "Sylo3.dbf", std::chrono::milliseconds(100));
    EXPECT_FALSE(s.ok());
    EXPECT_NE(s.message().find("Sylo3.dbf"), std::string::npos);
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(2));
    EXPECT_TRUE(song::removeAndWait(dir / "missing.dbf", std::chrono::milliseconds(100)).ok());
    fs::remove_all(dir);
}

TEST_F(WritingTest, SettingsAndTheEditedNameReachTheFile)
{
    // Format 0 at 96 ticks per quarter; the loop runs 20 times, each adding two note-ons on the
    // same channel (the second with 0 as last argument), so there are 40 note events in a row.
    Track t;
    t.name(0, "Alt").bpm(0, 120);
    for (int tick = 0; tick < 1920; tick += 96)
        t.noteOn(tick, 1, 60).noteOn(tick + 48, 1, 60, 0);
    t.end(1920);
    const std::string bytes = songBytes(0, 96, {t});

    std::size_t sizes[2] = {0, 0};
    for (const bool running : {false, true}) {
        settings.runEvents = running;
        settings.textspur = 0; // one track: the setting does not matter
        applySettings();
        ASSERT_TRUE(openBytes(bytes).done());
        // The edited name must replace "Alt" as track 0's name in the written file and show in the
        // facts.
        ws->songNameChanged("Neuer Name");
        ASSERT_TRUE(write().done());
        EXPECT_EQ(midi->GetTrack(0)->GetName(), "Neuer Name");
        EXPECT_EQ(ws->facts().songName, "Neuer Name");
        // sizes is indexed by the bool, so sizes[0] is without running status and sizes[1] with
        // it.
        sizes[running] = readAll(data() / "Sylo1.dbf").size();
    }
    // 40 note events in a row: running status leaves out 39 status bytes.
    EXPECT_EQ(sizes[0] - sizes[1], 39u);
}
