// The check before assigning: syllables after the intro against the melody notes
// the automatic assignment takes, on songs built here and on a corpus song.
#include "AssignFixture.h"

#include "lyrics/AssignmentText.h"
#include "lyrics/Marks.h"
#include "song/WorkingCopies.h"
#include "text/DictionaryHyphenator.h"
#include "text/HyphenDictionaries.h"
#include "text/Hyphenation.h"
#include "text/TQuillonHyphenator.h"

namespace assigntest {
namespace {

TEST(SyllableSteps, CountAfterTheIntro)
{
    const std::string text = lyrics::buildAssignmentText("Titel Interpret\r\nHal-lo Welt\r\nzwei-te Zei-le");
    ASSERT_EQ(text, "Titel Interpret\xB6\nHal-lo Welt\xB6\nzwei-te Zei-le");
    const struct {
        int introLength;
        int introEnd;
        int syllables;
    } cases[] = {
        {0, 0, 9},   // Titel Interpret Hal lo Welt zwei te Zei le
        {16, 17, 7}, // the first line with its mark: its line feed belongs to the intro
        {15, 15, 8}, // without the mark, the line break alone is one step
        {3, 3, 9},   // a cut-off word: the rest of it still takes a note
        {999, static_cast<int>(text.size()), 0},
        {-4, 0, 9},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(lyrics::introEnd(text, c.introLength), c.introEnd) << c.introLength;
        EXPECT_EQ(lyrics::countSyllableSteps(text, lyrics::introEnd(text, c.introLength)), c.syllables)
            << c.introLength;
    }
    EXPECT_EQ(lyrics::countSyllableSteps("", 0), 0);
}

// The count and the automatic assignment agree on the notes taken.
TEST_F(AssignTest, MelodyNoteCountIsWhatTheAssignmentTakes)
{
    const struct {
        const char* name;
        std::vector<Note> notes;
        bool gleich;
        std::optional<int> expected;
    } cases[] = {
        {"plain", {{480}, {960}, {1440}}, false, 3},
        {"chord skipped", {{480}, {480, 100, 1, 64}, {960}}, false, 2},
        {"chord taken", {{480}, {480, 100, 1, 64}, {960}}, true, 3},
        {"velocity 0", {{480}, {960, 0}, {1440}}, false, 2},
        {"first note at tick 0", {{0}, {480}, {960}}, false, 3},
        {"first note at tick 0, gleich", {{0}, {480}, {960}}, true, 3},
        {"other channel only", {{480, 100, 2}, {960, 100, 2}}, false, std::nullopt},
    };
    for (const auto& c : cases) {
        open(melodySong(c.notes));
        settings.gleich = c.gleich;
        EXPECT_EQ(song::countMelodyNotes(ws->song(), 1, c.gleich), c.expected) << c.name;
        if (!c.expected)
            continue;
        prompter.script.expect(MessageId{1, 74}, Answer::Yes).expect(MessageId{1, 77});
        const song::AutoAssignResult r = run(lyrics::buildAssignmentText("a b c d e"));
        EXPECT_EQ(r.notesTaken, *c.expected) << c.name;
    }
    EXPECT_EQ(song::countMelodyNotes(ws->song(), 0, false), std::nullopt); // no channel chosen
}

TEST_F(AssignTest, CheckComparesSyllablesWithNotes)
{
    open(melodySong({{480}, {960}, {1440}}));
    const std::string text = lyrics::buildAssignmentText("Titel\r\nHal-lo Welt");
    const song::SyllableNoteCount withIntro = song::countSyllablesAndNotes(ws->song(), 1, false, text, 6);
    EXPECT_EQ(withIntro.syllables, 3);
    EXPECT_EQ(withIntro.notes, 3);
    EXPECT_TRUE(withIntro.matches());
    const song::SyllableNoteCount whole = song::countSyllablesAndNotes(ws->song(), 1, false, text, 0);
    EXPECT_EQ(whole.syllables, 4);
    EXPECT_FALSE(whole.matches());
    const song::SyllableNoteCount noNotes = song::countSyllablesAndNotes(ws->song(), 5, false, text, 6);
    EXPECT_EQ(noNotes.notes, std::nullopt);
    EXPECT_FALSE(noNotes.matches());
}

// "Hänschen klein" from the corpus (LilyPond wrote its syllables as lyric events
// at the notes' ticks). The dictionary splits the text as it is sung, so the
// counts match and each syllable lands on the note LilyPond gave it; the built-in
// rules keep "Aber" whole and every later syllable would slip by one note.
TEST_F(AssignTest, CorpusSongDictionaryGivesOneSyllablePerNote)
{
    const std::string lyricText = "H\xE4nschen klein ging allein in die weite Welt hinein.\r\n"
                                  "Stock und Hut steht ihm gut, ist gar wohlgemut.\r\n"
                                  "Aber Mutter weinet sehr, hat ja nun kein H\xE4nschen mehr.\r\n"
                                  "Da besinnt sich das Kind, kehrt nach Haus geschwind.";
    std::string songBytes;
    ASSERT_TRUE(static_cast<bool>(song::readFileBytes(fs::path(VERSILLA_CORPUS_DIR) / "generated/haenschen_klein.mid", songBytes)));
    open(songBytes);
    // The song's own syllables (imported on opening) with their ticks.
    std::vector<std::pair<std::int32_t, std::string>> lilypond;
    for (const lyrics::Row& r : ws->list().rows())
        lilypond.emplace_back(r.gesticks, r.text);
    ASSERT_EQ(lilypond.size(), 49u);

    const std::vector<text::InstalledDictionary> installed = text::findDictionaries(text::systemDictionaryFolder());
    const text::InstalledDictionary* de = text::dictionaryByCode(installed, "de_DE");
    ASSERT_TRUE(de) << "the German dictionary is installed by scripts/setup";
    std::string error;
    const auto dictionary = text::DictionaryHyphenator::load(de->file, error);
    ASSERT_TRUE(dictionary) << error;
    const std::string sung = lyrics::buildAssignmentText(text::hyphenateText(lyricText, 0, *dictionary));
    const text::TQuillonHyphenator patterns;
    const std::string builtIn =
        lyrics::buildAssignmentText(text::hyphenateText(lyricText, 0, text::HyphenLanguage::German, patterns));

    // The first note sits at tick 0 and counts with or without "GLEICH".
    EXPECT_EQ(song::countMelodyNotes(ws->song(), 1, false), 49);
    const song::SyllableNoteCount check = song::countSyllablesAndNotes(ws->song(), 1, true, sung, 0);
    EXPECT_EQ(check.syllables, 49);
    EXPECT_TRUE(check.matches()) << check.syllables << " syllables";
    const song::SyllableNoteCount oldRules = song::countSyllablesAndNotes(ws->song(), 1, true, builtIn, 0);
    EXPECT_EQ(oldRules.syllables, 48);
    EXPECT_FALSE(oldRules.matches());

    settings.gleich = true;
    prompter.script.expect(MessageId{1, 74}, Answer::Yes).expect(MessageId{1, 77});
    const song::AutoAssignResult r = run(sung);
    ASSERT_EQ(r.outcome, song::AutoAssignOutcome::Done);
    EXPECT_EQ(r.emptySyllables, 0);
    EXPECT_EQ(lyrics::countSyllablesLeft(sung, r.nextPosition), 0);
    std::vector<std::pair<std::int32_t, std::string>> assigned;
    for (const lyrics::Row& row : ws->list().rows()) {
        if (row.text == lyrics::kLineBreakText)
            continue;
        std::string syllable = row.text;
        if (!syllable.empty() && syllable.back() == lyrics::kNoSpace)
            syllable.pop_back();
        assigned.emplace_back(row.gesticks, syllable);
    }
    ASSERT_EQ(assigned.size(), lilypond.size());
    for (std::size_t i = 0; i < assigned.size(); ++i) {
        EXPECT_EQ(assigned[i].first, lilypond[i].first) << i;
        // LilyPond writes no blank after a word, so its imported rows all carry
        // the no-space mark; the syllables themselves must be the same.
        std::string expected = lilypond[i].second;
        while (!expected.empty() && (expected.back() == ' ' || expected.back() == lyrics::kNoSpace))
            expected.pop_back();
        EXPECT_EQ(assigned[i].second, expected) << i;
    }
}

} // namespace
} // namespace assigntest
