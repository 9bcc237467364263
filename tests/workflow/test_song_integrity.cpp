// What the workspace tells and keeps when things go wrong: damaged files,
// lyrics the list refuses, a writing that fails, a tempo change on a song
// without a tempo event, and the song's own lyrics beside the working rows.
#include "WorkflowFixture.h"

#include "song/TempoList.h"

using namespace workflowtest;

namespace {

/// Format 1, 480 ticks per quarter: a conductor track (no tempo) and a melody
/// track on channel 1 with a note at every given tick, and the lyric unless it
/// is empty, ending at `end`.
std::string songWithoutTempo(const std::vector<std::pair<int, std::string>>& lyrics, int end)
{
    Track conductor;
    conductor.name(0, "Dirigent").end(end);
    Track melody;
    for (const auto& [tick, text] : lyrics) {
        melody.noteOn(tick, 1, 60);
        if (!text.empty())
            melody.lyric(tick, text);
        melody.noteOff(tick + 240, 1, 60);
    }
    melody.end(end);
    return songBytes(1, 480, {conductor, melody});
}

/// The song file of a damaged download: the last track is cut off by the end of
/// the file after its first two notes and lyrics.
struct TruncatedSong {
    std::string bytes;
    std::size_t lastChunkAt = 0;
};
TruncatedSong truncatedLastChunk()
{
    Track conductor;
    conductor.bpm(0, 120).end(3840);
    Track melody;
    melody.noteOn(0, 1, 60).lyric(0, "Hal").noteOff(240, 1, 60);
    melody.noteOn(480, 1, 62).lyric(480, "lo ").noteOff(720, 1, 62);
    const std::size_t keptBody = melody.chunk().size() - 8;
    melody.noteOn(960, 1, 64).lyric(960, "Welt ").noteOff(1200, 1, 64);
    melody.end(3840);
    const std::string whole = songBytes(1, 480, {conductor, melody});
    TruncatedSong song;
    song.lastChunkAt = whole.size() - melody.chunk().size();
    // Cut a few bytes into the third note-on, so the last event is itself cut.
    song.bytes = whole.substr(0, song.lastChunkAt + 8 + keptBody + 2);
    return song;
}

} // namespace

TEST_F(WorkflowTest, TruncatedSongOpensWithWhatCouldBeReadAndSaysWhatWasLost)
{
    const TruncatedSong damaged = truncatedLastChunk();
    const song::CommandResult r = openBytes(damaged.bytes, "truncated_last_chunk.mid");
    ASSERT_TRUE(r.done()) << r.error;
    ASSERT_EQ(r.faults.size(), 1u);
    const core::ReadFault& f = r.faults[0];
    EXPECT_EQ(f.kind, core::ReadFaultKind::ChunkCutShort);
    EXPECT_EQ(f.track, 1);
    EXPECT_EQ(f.offset, damaged.lastChunkAt);
    EXPECT_EQ(f.eventsKept, 6);
    EXPECT_GT(f.detail, 0u);
    // The melody notes and syllables before the cut are there, so no 1/20.
    EXPECT_EQ(ws->melodyNotes().size(), 2u); // the note at tick 0 and the one before the cut
    EXPECT_EQ(rowTexts(ws->list()), (std::vector<std::string>{"Hal\xA4", "lo"}));
    EXPECT_FALSE(r.message.has_value());
    EXPECT_TRUE(r.notices.empty());
}

TEST_F(WorkflowTest, SoundSongOpensWithoutFaults)
{
    const song::CommandResult r = openBytes(songWithoutTempo({{480, "a "}}, 1920));
    ASSERT_TRUE(r.done());
    EXPECT_TRUE(r.faults.empty());
}

TEST_F(WorkflowTest, RefusedOpenStillTellsTheFaults)
{
    // A format-2 file whose only track is cut: refused, and the damage is told.
    Track t;
    t.noteOn(0, 1, 60).end(480);
    std::string bytes = songBytes(2, 480, {t});
    bytes.resize(bytes.size() - 3);
    const song::CommandResult r = openBytes(bytes);
    EXPECT_EQ(r.outcome, song::Outcome::Refused);
    ASSERT_EQ(r.faults.size(), 1u);
    EXPECT_EQ(r.faults[0].kind, core::ReadFaultKind::ChunkCutShort);
}

TEST_F(WorkflowTest, LyricsTheListRefusesAreNamedAlsoWithoutMelodyNotes)
{
    // "¤" inside a word is against the save rules; the melody channel holds no notes.
    settings.melodie = 5;
    applySettings();
    Track melody;
    melody.noteOn(480, 1, 60).lyric(480, "Hal\xA4lo").noteOn(960, 1, 62).lyric(960, "gut ")
        .lyric(1440, "\xA4x ").end(1920);
    const song::CommandResult r = openBytes(songBytes(0, 480, {melody}));
    ASSERT_TRUE(r.done());
    ASSERT_EQ(r.notices.size(), 1u);
    EXPECT_EQ(r.notices[0].message, (MessageId{1, 101}));
    EXPECT_EQ(r.notices[0].appendText, "\n0:00:00.500   Hal\xA4lo\xA4\n0:00:01.500   \xA4x ");
    ASSERT_TRUE(r.message.has_value());
    EXPECT_EQ(r.message->message, (MessageId{1, 20}));
    EXPECT_EQ(rowTexts(ws->list()), (std::vector<std::string>{"gut"}));
}

TEST_F(WorkflowTest, TempoChangeOnSongWithoutTempoWritesARealTempoEvent)
{
    // Two notes at 120 BPM (the default): a row at 480 ticks = 500 ms, the song ends at 960 = 1000 ms.
    ASSERT_TRUE(openBytes(songWithoutTempo({{0, "a "}, {480, "b "}}, 960)).done());
    ASSERT_EQ(ws->tempoList().front().trackIndex, -1);
    ASSERT_EQ(ws->facts().songLengthMs, 1000);

    const song::CommandResult changed = ws->changeTempo(140);
    ASSERT_TRUE(changed.done()) << changed.error;
    // The working copy now states the tempo: tick 0, first track, first event.
    const song::TempoList written = song::readTempoList(*midi);
    ASSERT_EQ(written.size(), 1u);
    EXPECT_EQ(written[0].trackIndex, 0);
    EXPECT_EQ(written[0].eventIndex, 0);
    EXPECT_EQ(written[0].startTick, 0);
    EXPECT_EQ(written[0].tempo, 428571);
    EXPECT_EQ(ws->list().rows()[1].zeit, 429);
    EXPECT_EQ(ws->facts().songLengthMs, 857);
    EXPECT_EQ(lyricsOf(*midi, 1), (Lyrics{{0, "a "}, {480, "b "}}));

    // Saving with the opening tempo restored gives back the song's own timing.
    RecordingPrompter p;
    p.answers = {Answer::Yes};
    FakeChooser chooser;
    chooser.saveAnswer = (dir / "saved.mid").string();
    ASSERT_TRUE(ws->save(p, chooser, "").done());
    ASSERT_EQ(p.asked.size(), 1u);
    EXPECT_EQ(p.asked[0].appendText, " 120 (140)");
    EXPECT_EQ(ws->list().rows()[1].zeit, 500);
    EXPECT_EQ(ws->facts().songLengthMs, 1000);
    EXPECT_EQ(song::msToTicks(ws->tempoList(), 500), 480); // new rows land on the right ticks
    core::TMidiFile saved(core::PlaybackSetup{nullptr, nullptr, false});
    saved.ReadBytes(readAll(dir / "saved.mid"));
    const song::TempoList savedTempi = song::readTempoList(saved);
    ASSERT_EQ(savedTempi.size(), 1u);
    EXPECT_EQ(savedTempi[0].tempo, 500000);
    EXPECT_EQ(lyricsOf(saved, 1), (Lyrics{{0, "a "}, {480, "b "}}));
}

TEST_F(WorkflowTest, TempoChangeWithoutTextTrackChangesNothing)
{
    settings.textspur = 7; // no note of channel 7 anywhere
    applySettings();
    ASSERT_TRUE(openBytes(songWithoutTempo({{480, "a "}}, 960)).done());
    const song::CommandResult r = ws->changeTempo(140);
    EXPECT_EQ(r.outcome, song::Outcome::Refused);
    ASSERT_TRUE(r.message.has_value());
    EXPECT_EQ(r.message->message, (MessageId{1, 5}));
    EXPECT_EQ(ws->facts().shownBpm, 120);
    EXPECT_EQ(ws->facts().bpmOffset, 0);
    EXPECT_EQ(ws->list().rows()[0].zeit, 500);
}

TEST_F(WorkflowTest, FailedWritingLeavesListOffsetAndMarksAsTheyWere)
{
    settings.copyright = true;
    applySettings();
    Track conductor;
    conductor.bpm(0, 120).end(1920);
    Track melody;
    melody.noteOn(0, 1, 60).lyric(0, "(C) 2003 ").noteOn(480, 1, 62).lyric(480, "a ").end(1920);
    ASSERT_TRUE(openBytes(songBytes(1, 480, {conductor, melody})).done());
    // The user deletes the notice; writing would put it back.
    ASSERT_TRUE(ws->list().removeAt(0));
    ws->list().marks().listChanged = true;
    ws->list().marks().writeUndoEnabled = true;

    // A working copy that cannot be rotated: "Sylo3.dbf" is a folder that cannot be removed.
    fs::create_directories(data() / "Sylo3.dbf" / "busy");
    const std::string sylo1 = readAll(data() / "Sylo1.dbf");

    // A tempo change whose writing fails keeps its offset for the player ...
    ASSERT_EQ(ws->changeTempo(100).outcome, song::Outcome::Failed);
    EXPECT_EQ(ws->facts().bpmOffset, -20);
    const std::vector<lyrics::Row> rowsBefore = ws->list().rows();
    const lyrics::ListMarks marksBefore = ws->list().marks();

    // ... and so does a failed "Eintragen", with the list and marks untouched.
    const song::CommandResult r = ws->writeLyrics();
    EXPECT_EQ(r.outcome, song::Outcome::Failed);
    EXPECT_FALSE(r.error.empty());
    const std::vector<lyrics::Row> rowsAfter = ws->list().rows();
    ASSERT_EQ(rowsAfter.size(), rowsBefore.size());
    for (std::size_t i = 0; i < rowsAfter.size(); ++i) {
        EXPECT_EQ(rowsAfter[i].text, rowsBefore[i].text);
        EXPECT_EQ(rowsAfter[i].zeit, rowsBefore[i].zeit);
        EXPECT_EQ(rowsAfter[i].gesticks, rowsBefore[i].gesticks);
    }
    EXPECT_EQ(ws->facts().bpmOffset, -20);
    EXPECT_EQ(ws->list().marks().listChanged, marksBefore.listChanged);
    EXPECT_EQ(ws->list().marks().writeUndoEnabled, marksBefore.writeUndoEnabled);
    EXPECT_EQ(ws->list().marks().staffRefresh, marksBefore.staffRefresh);
    EXPECT_FALSE(ws->list().marks().bulkUpdate);
    EXPECT_EQ(readAll(data() / "Sylo1.dbf"), sylo1);
    EXPECT_FALSE(fs::exists(data() / "Sylo2.dbf"));

    // Once the obstacle is gone the same writing succeeds and puts the notice back.
    fs::remove_all(data() / "Sylo3.dbf");
    ASSERT_TRUE(ws->writeLyrics().done());
    EXPECT_EQ(ws->facts().bpmOffset, 0);
    const Lyrics written = lyricsOf(*midi, 1);
    ASSERT_GE(written.size(), 3u);
    EXPECT_EQ(written[0].second.rfind("(C) 2003", 0), 0u);
    EXPECT_EQ(written[1].second, "\r");
}

TEST_F(WorkflowTest, SongLyricsAreWhatTheSongHoldsNotTheWorkingRows)
{
    // A song without lyrics; rows come in as an assignment would add them.
    ASSERT_TRUE(openBytes(songWithoutTempo({{480, ""}}, 1920)).done());
    ASSERT_TRUE(ws->list().rows().empty());
    lyrics::Row row;
    row.zeit = 500;
    row.strzeit = "0:00:00.500";
    row.text = "la ";
    row.gesticks = 480;
    ASSERT_FALSE(ws->list().appendRow(row).has_value());
    ws->list().takeSnapshot(ws->rowSnapshot(), lyrics::SnapshotMode::Other);
    ASSERT_EQ(ws->rowSnapshot().size(), 1u);
    EXPECT_TRUE(ws->songLyrics().empty());

    // Written into the song, the row is the song's lyric; closing forgets it.
    ASSERT_TRUE(ws->writeLyrics().done());
    EXPECT_EQ(ws->songLyrics(), (std::vector<std::string>{"la"}));
    RecordingPrompter p;
    p.answers = {Answer::Yes};
    ASSERT_TRUE(ws->close(p).done());
    EXPECT_TRUE(ws->songLyrics().empty());
}
