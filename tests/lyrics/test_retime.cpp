// Re-timing syllables that already have rows by taps, with the carried offset,
// and snapping a time onto a melody note.
#include "ListFixture.h"

#include "song/Retime.h"

#include <tuple>

namespace versilla::lyrics::test {
namespace {

// 480 ticks per quarter at 500000 µs: 480 ticks are 500 ms.
class RetimeTest : public ListTest {
protected:
    void put(const std::vector<std::pair<std::int32_t, std::string>>& rows) {
        for (const auto& [ms, text] : rows)
            ASSERT_FALSE(list.appendRow(makeRow(ms, text)).has_value()) << text;
    }
    /// (ZEIT, TEXT, GESTICKS) of every row in list order.
    std::vector<std::tuple<std::int32_t, std::string, std::int32_t>> timed() const {
        std::vector<std::tuple<std::int32_t, std::string, std::int32_t>> out;
        for (const Row& r : list.rows())
            out.emplace_back(r.zeit, r.text, r.gesticks);
        return out;
    }
    std::int32_t ticks(std::int32_t ms) const { return song::msToTicks(tempo, ms); }
    static song::MelodyNote note(std::int32_t tick) { return song::MelodyNote{tick, 64, 64, false}; }
};

TEST_F(RetimeTest, EachTapMovesItsSyllableAndCarriesTheOffsetToEveryLaterRow) {
    put({{1000, "Hal\xA4"}, {1500, "lo"}, {1500, "\xB6"}, {2000, "Welt"}, {2500, "da"}});
    song::RetimeRun run(0);
    song::RetimeTap tap = run.tap(list, tempo, 1200);
    ASSERT_EQ(tap.kind, song::RetimeTap::Kind::Retimed);
    EXPECT_EQ(tap.moved, 4);
    EXPECT_EQ(list.rowCount(), 5); // nothing appended
    EXPECT_EQ(timed(), (std::vector<std::tuple<std::int32_t, std::string, std::int32_t>>{
                           {1200, "Hal\xA4", ticks(1200)},
                           {1700, "lo", ticks(1700)},
                           {1700, "\xB6", ticks(1700)},
                           {2200, "Welt", ticks(2200)},
                           {2700, "da", ticks(2700)}}));
    EXPECT_EQ(list.rows()[1].strzeit, "0:00:01.700");

    // The second tap corrects from where the first left the rows; its line
    // break goes with it.
    tap = run.tap(list, tempo, 1600);
    ASSERT_EQ(tap.kind, song::RetimeTap::Kind::Retimed);
    EXPECT_EQ(tap.syllable, 1);
    EXPECT_EQ(tap.moved, 2);
    EXPECT_EQ(timed(), (std::vector<std::tuple<std::int32_t, std::string, std::int32_t>>{
                           {1200, "Hal\xA4", ticks(1200)},
                           {1600, "lo", ticks(1600)},
                           {1600, "\xB6", ticks(1600)},
                           {2100, "Welt", ticks(2100)},
                           {2600, "da", ticks(2600)}}));
    EXPECT_EQ(list.row(list.currentPosition()).text, "lo");
    EXPECT_EQ(run.nextSyllable(), 2);
}

TEST_F(RetimeTest, ARunFromALaterSyllableLeavesTheRowsBeforeItAlone) {
    put({{1000, "a"}, {1500, "b"}, {1500, "\xB6"}, {2000, "c"}, {2500, "d"}});
    song::RetimeRun run(2); // "c": line breaks are not counted
    const song::RetimeTap tap = run.tap(list, tempo, 1800);
    ASSERT_EQ(tap.kind, song::RetimeTap::Kind::Retimed);
    EXPECT_EQ(timed(),
              (std::vector<std::tuple<std::int32_t, std::string, std::int32_t>>{{1000, "a", ticks(1000)},
                                                                                {1500, "b", ticks(1500)},
                                                                                {1500, "\xB6", ticks(1500)},
                                                                                {1800, "c", ticks(1800)},
                                                                                {2300, "d", ticks(2300)}}));
}

TEST_F(RetimeTest, ATapBeforeThePreviousRowIsRefusedAndWritesNothing) {
    put({{1000, "a"}, {1500, "b"}, {1500, "\xB6"}, {2000, "c"}});
    song::RetimeRun run(0);
    ASSERT_EQ(run.tap(list, tempo, 1100).kind, song::RetimeTap::Kind::Retimed);
    const auto before = timed();
    // Earlier than the syllable re-timed just before.
    song::RetimeTap tap = run.tap(list, tempo, 1050);
    EXPECT_EQ(tap.kind, song::RetimeTap::Kind::Refused);
    ASSERT_TRUE(tap.refusal.has_value());
    EXPECT_EQ(tap.refusal->message, (MessageId{21, 1}));
    EXPECT_EQ(timed(), before);
    EXPECT_EQ(run.nextSyllable(), 1);
    // The same syllable can then be tapped again.
    EXPECT_EQ(run.tap(list, tempo, 1300).kind, song::RetimeTap::Kind::Retimed);

    // A run that starts after a row is bounded by that row as well.
    song::RetimeRun late(2);
    const auto now = timed();
    tap = late.tap(list, tempo, 1200);
    EXPECT_EQ(tap.kind, song::RetimeTap::Kind::Refused);
    EXPECT_EQ(timed(), now);
}

TEST_F(RetimeTest, ARowPushedPastTheSongsEndRefusesTheTap) {
    songLength = 3000;
    put({{1000, "a"}, {2800, "b"}});
    song::RetimeRun run(0);
    const song::RetimeTap tap = run.tap(list, tempo, 1300); // "b" would land at 3100
    EXPECT_EQ(tap.kind, song::RetimeTap::Kind::Refused);
    ASSERT_TRUE(tap.refusal.has_value());
    EXPECT_EQ(tap.refusal->message, (MessageId{1, 47}));
    EXPECT_EQ(timed().front(), std::make_tuple(1000, std::string("a"), ticks(1000)));
}

TEST_F(RetimeTest, PastTheLastSyllableAndOnAnEmptyListTheCallerAppends) {
    song::RetimeRun empty(0);
    EXPECT_EQ(empty.tap(list, tempo, 500).kind, song::RetimeTap::Kind::PastEnd);
    EXPECT_EQ(list.rowCount(), 0);

    put({{1000, "a"}, {1000, "\xB6"}});
    song::RetimeRun run(0);
    ASSERT_EQ(run.tap(list, tempo, 900).kind, song::RetimeTap::Kind::Retimed);
    EXPECT_EQ(run.tap(list, tempo, 1400).kind, song::RetimeTap::Kind::PastEnd);
    EXPECT_EQ(list.rowCount(), 2);
}

TEST_F(RetimeTest, ATapSnapsOntoTheNearestNoteWithinTheTolerance) {
    // Notes at 1000 ms (tick 960), 1500 ms (1440) and 2000 ms (1920).
    const song::MelodyNoteList notes = {note(960), note(1440), note(1920)};
    struct Case {
        std::int32_t tapMs;
        std::int32_t tolerance;
        bool snapped;
        std::int32_t tick;
        std::int32_t ms;
    };
    const std::vector<Case> cases = {
        {1090, 120, true, 960, 1000},          // 90 ms late
        {1380, 120, true, 1440, 1500},         // 120 ms early: the edge counts
        {1379, 120, false, ticks(1379), 1379}, // 121 ms early
        {1240, 120, false, ticks(1240), 1240}, // between two notes
        {1090, 0, false, ticks(1090), 1090},   // snapping off
        {1090, 80, false, ticks(1090), 1090},  // a smaller tolerance
    };
    for (const Case& c : cases) {
        ASSERT_TRUE(list.zap());
        put({{700, "a"}, {1700, "b"}});
        song::RetimeRun run(0);
        const song::RetimeTap tap = run.tap(list, tempo, c.tapMs, &notes, c.tolerance);
        ASSERT_EQ(tap.kind, song::RetimeTap::Kind::Retimed) << c.tapMs;
        EXPECT_EQ(tap.snapped, c.snapped) << c.tapMs;
        EXPECT_EQ(list.rows()[0].gesticks, c.tick) << c.tapMs;
        EXPECT_EQ(list.rows()[0].zeit, c.ms) << c.tapMs;
        // The carried offset follows the landed time, not the tap.
        EXPECT_EQ(list.rows()[1].zeit, 1700 + c.ms - 700) << c.tapMs;
    }
}

TEST_F(RetimeTest, ASnapNeverLandsOnTheNoteOfTheRowBefore) {
    const song::MelodyNoteList notes = {note(960), note(1440)};
    put({{1000, "a"}, {1600, "b"}});
    ASSERT_TRUE(list.setCurrentPosition(0));
    ASSERT_TRUE(list.edit());
    ASSERT_TRUE(list.setGesticks(960));
    list.marks().bulkUpdate = true;
    ASSERT_FALSE(list.post().has_value());
    list.marks().bulkUpdate = false;
    song::RetimeRun run(1);
    const song::RetimeTap tap = run.tap(list, tempo, 1050, &notes, 120);
    ASSERT_EQ(tap.kind, song::RetimeTap::Kind::Retimed);
    EXPECT_FALSE(tap.snapped);
    EXPECT_EQ(list.rows()[1].zeit, 1050);
}

TEST(SnapTick, ADraggedTickLandsOnANoteOnlyWithinTheTolerance) {
    song::TempoList asRead{song::makeTempoEntry(500000, 480, 0, 0, 0)};
    const song::TempoList tempo = song::buildTempoList(asRead, 480);
    const song::MelodyNoteList notes = {song::MelodyNote{960, 64, 64, false}};
    // 28 ms before the note: on it.
    song::SnappedTime s = song::snapTick(notes, tempo, 960 - 27, 120);
    EXPECT_EQ(s.tick, 960);
    ASSERT_TRUE(s.note.has_value());
    EXPECT_EQ(*s.note, 0u);
    // Outside the tolerance, or with no tolerance: where it was dropped.
    s = song::snapTick(notes, tempo, 960 - 200, 120);
    EXPECT_EQ(s.tick, 960 - 200);
    EXPECT_FALSE(s.note.has_value());
    s = song::snapTick(notes, tempo, 960 - 27, 0);
    EXPECT_EQ(s.tick, 960 - 27);
}

} // namespace
} // namespace versilla::lyrics::test
