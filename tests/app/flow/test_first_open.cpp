// A first open on fresh settings: "MELODIE" and "TEXTSPUR" blank. The song's
// melody channel is proposed once, and writing finds its track without a detour
// through the options menu.
#include "FlowFixture.h"

#include "app/Localizer.h"
#include "app/WritingPanel.h"
#include "core/TMidiFile.h"

#include <QLabel>
#include <QPushButton>

namespace versilla::app::testing {
namespace {

// Lyrics in a track of their own without notes; the melody is track 1 "Melody" on channel 1.
std::string aveMaria() {
    return std::string(VERSILLA_CORPUS_DIR) + "/real/dmidiplayer/schubert_avemaria.mid";
}

int lyricEvents(const core::TMidiFile& song, int track) {
    int n = 0;
    if (const core::TMidiTrack* t = song.GetTrack(track))
        for (const core::TMidiEvent& ev : t->Events)
            n += ev.isMeta(0x05) ? 1 : 0;
    return n;
}

class FirstOpenTest : public FlowTest {
protected:
    void SetUp() override {
        FlowTest::SetUp();
        setSetting("MELODIE", "");
        setSetting("TEXTSPUR", "");
    }
};

TEST_F(FirstOpenTest, MelodyChannelIsProposedOnceAndWritingUsesItsTrack) {
    auto window = startedWindow();
    dialogs.proposedMelodyAnswer = 1;
    files.openPath = aveMaria();
    window->s1_oeffnenClick(); // no 1/20: the melody notes are there
    prompter.verify();
    ASSERT_TRUE(window->songOpen());

    EXPECT_EQ(dialogs.melodyProposals, 1);
    EXPECT_EQ(dialogs.melodySuggested, 1);
    EXPECT_EQ(dialogs.melodyProposal, QStringLiteral("Vorschlag aus dem Song: Kanal 1 (Spur „Melody“)"));
    EXPECT_EQ(window->settings().integer("MELODIE"), 1);
    EXPECT_EQ(window->workspace().settings().melodie, 1);
    EXPECT_EQ(window->workspace().melodyNotes().size(), 303u);
    EXPECT_TRUE(window->settings().isBlank("TEXTSPUR"));

    // Lyrics go into the melody's track; the melody channel becomes the text
    // channel and the information line says so, without a box.
    const core::TMidiFile& song = window->workspace().song();
    const int imported = lyricEvents(song, 2);
    ASSERT_GT(imported, 200);
    ASSERT_EQ(lyricEvents(song, 1), 0);
    window->s1_eintragenClick();
    prompter.verify();
    EXPECT_TRUE(window->songUnsaved());
    // One lyric event per row: the syllables and, in this song's karaoke
    // convention, the line breaks its "/" and "\" markers gave.
    EXPECT_EQ(lyricEvents(window->workspace().song(), 1), window->workspace().list().rowCount());
    EXPECT_GT(window->workspace().list().rowCount(), imported);
    EXPECT_EQ(lyricEvents(window->workspace().song(), 2), 0);
    EXPECT_EQ(window->settings().integer("TEXTSPUR"), 1);
    EXPECT_EQ(window->workspace().settings().textspur, 1);
    const QString told = Localizer(data()).message(1, 182).text.arg(1);
    EXPECT_TRUE(window->s1_liedtextinfo->text().contains(told)) << window->s1_liedtextinfo->text().toStdString();
    window->s1_eintragenClick(); // said once: the channel is chosen now
    prompter.verify();
    EXPECT_FALSE(window->s1_liedtextinfo->text().contains(told));

    // The channel is chosen now: the next song opens without the question.
    prompter.expect(MessageId{1, 18}, Answer::Yes);
    window->s1_oeffnenClick();
    prompter.verify();
    EXPECT_EQ(dialogs.melodyProposals, 1);
}

// The tempo change writes by the same rule: with no text channel the melody's
// track, not a refusal.
TEST_F(FirstOpenTest, TempoChangeWritesIntoTheMelodysTrackLikeWriting) {
    auto window = startedWindow();
    dialogs.proposedMelodyAnswer = 1;
    files.openPath = aveMaria();
    window->s1_oeffnenClick();
    prompter.verify();
    ASSERT_TRUE(window->songOpen());
    const int imported = lyricEvents(window->workspace().song(), 2);
    ASSERT_GT(imported, 200);

    dialogs.tempo = 60;
    ASSERT_NE(window->workspace().facts().shownBpm, 60);
    window->s1_tempoauswahlClick();
    prompter.verify(); // no 1/4
    EXPECT_EQ(window->workspace().facts().shownBpm, *dialogs.tempo);
    EXPECT_TRUE(window->songUnsaved());
    // One lyric event per row, the karaoke convention's line breaks included.
    EXPECT_EQ(lyricEvents(window->workspace().song(), 1), window->workspace().list().rowCount());
    EXPECT_GT(lyricEvents(window->workspace().song(), 1), imported);
    EXPECT_EQ(lyricEvents(window->workspace().song(), 2), 0);
    EXPECT_EQ(window->settings().integer("TEXTSPUR"), 1);
}

// Saving writes changed lyrics first: by the same rule, and the channel is kept
// even when the save dialog is then cancelled.
TEST_F(FirstOpenTest, SavingWritesIntoTheMelodysTrackAndKeepsTheChannel) {
    auto window = startedWindow();
    dialogs.proposedMelodyAnswer = 1;
    files.openPath = aveMaria();
    window->s1_oeffnenClick();
    prompter.verify();
    lyrics::AssignmentList& list = window->workspace().list();
    ASSERT_TRUE(list.setCurrentPosition(0));
    ASSERT_TRUE(list.setText("Ave"));
    ASSERT_FALSE(list.post().has_value());

    prompter.expect(MessageId{1, 57}, Answer::Yes);
    window->Speichern1Click(); // the save dialog is cancelled
    prompter.verify();
    EXPECT_GT(lyricEvents(window->workspace().song(), 1), 200);
    EXPECT_EQ(window->settings().integer("TEXTSPUR"), 1);
    const QString told = Localizer(data()).message(1, 182).text.arg(1);
    EXPECT_TRUE(window->s1_liedtextinfo->text().contains(told)) << window->s1_liedtextinfo->text().toStdString();
}

TEST_F(FirstOpenTest, CancelledProposalLeavesTheChannelNotChosen) {
    auto window = startedWindow();
    files.openPath = aveMaria();
    prompter.expect(MessageId{1, 20});
    window->s1_oeffnenClick();
    prompter.verify();
    ASSERT_TRUE(window->songOpen());
    EXPECT_EQ(dialogs.melodyProposals, 1);
    EXPECT_TRUE(window->settings().isBlank("MELODIE"));
    EXPECT_TRUE(window->workspace().melodyNotes().empty());

    // Neither a text channel nor a melody channel: writing says the text channel is missing.
    prompter.expect(MessageId{1, 4});
    window->s1_eintragenClick();
    prompter.verify();
    EXPECT_FALSE(window->songUnsaved());
}

} // namespace
} // namespace versilla::app::testing
