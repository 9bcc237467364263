// A first open on fresh settings: "MELODIE" and "TEXTSPUR" blank. The song's
// melody channel is proposed once, and writing finds its track without a detour
// through the options menu.
#include "FlowFixture.h"

#include "app/WritingPanel.h"
#include "core/TMidiFile.h"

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

    // Lyrics go into the melody's track, and the user is told so once.
    const core::TMidiFile& song = window->workspace().song();
    const int imported = lyricEvents(song, 2);
    ASSERT_GT(imported, 200);
    ASSERT_EQ(lyricEvents(song, 1), 0);
    prompter.expect(MessageId{1, 110});
    window->s1_eintragenClick();
    prompter.verify();
    EXPECT_TRUE(window->songUnsaved());
    // One lyric event per row: the syllables and, in this song's karaoke
    // convention, the line breaks its "/" and "\" markers gave.
    EXPECT_EQ(lyricEvents(window->workspace().song(), 1), window->workspace().list().rowCount());
    EXPECT_GT(window->workspace().list().rowCount(), imported);
    EXPECT_EQ(lyricEvents(window->workspace().song(), 2), 0);
    window->s1_eintragenClick(); // told once per song
    prompter.verify();

    // The channel is chosen now: the next song opens without the question.
    prompter.expect(MessageId{1, 18}, Answer::Yes);
    window->s1_oeffnenClick();
    prompter.verify();
    EXPECT_EQ(dialogs.melodyProposals, 1);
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
