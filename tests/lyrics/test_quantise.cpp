/*
 * Tests the grid quantising of lyric rows. gridTicks turns a grid index and a ticks-per-quarter
 * division into a grid size in ticks. snapTick moves one tick to the nearer grid point, kept
 * within a last tick. quantise applies that to every row of the list and turns the snapped ticks
 * into times through a callback. A run is refused, leaving the rows as they were, when the grid
 * has no ticks or a moved row breaks the list's rules.
 */
#include "ListFixture.h"

#include "core/TimeText.h"
#include "lyrics/Quantise.h"

namespace versilla::lyrics::test {
namespace {

// Indexes 0 to 3 divide the division by 1, 2, 3 and 4, so 480 gives 480, 240, 160 and 120, and 100
// / 3 truncates to 33. An index outside 0 to 3, a zero division, or a division smaller than its
// divisor (1 / 2, 3 / 4) gives 0.
TEST(Quantise, GridSizes)
{
    struct Case {
        int index;
        std::int32_t division;
        std::int32_t ticks;
    } cases[] = {
        {0, 480, 480}, {1, 480, 240}, {2, 480, 160}, {3, 480, 120}, {2, 100, 33},
        {1, 1, 0},     {3, 3, 0},     {4, 480, 0},   {-1, 480, 0},  {0, 0, 0},
    };
    for (const Case& c : cases)
        EXPECT_EQ(gridTicks(c.index, c.division), c.ticks) << c.index << " at " << c.division;
}

// On a 240 grid, 120 is exactly halfway and goes down to 0, while 121 goes up to 240; likewise 360
// gives 240 and 361 gives 480. A point past lastTick becomes lastTick - 1: 1330 would snap to 1440
// > 1400 and gives 1399. A point equal to lastTick stays: 1199 snaps to 1200 with lastTick 1200.
TEST(Quantise, SnapsToTheNearerPointAndHalfGoesDown)
{
    struct Case {
        std::int32_t tick;
        std::int32_t grid;
        std::int32_t lastTick;
        std::int32_t snapped;
    } cases[] = {
        {119, 240, 100000, 0},    {120, 240, 100000, 0},   {121, 240, 100000, 240}, {360, 240, 100000, 240},
        {361, 240, 100000, 480},  {480, 240, 100000, 480}, {0, 240, 100000, 0},     {80, 160, 100000, 0},
        {81, 160, 100000, 160},   {61, 120, 100000, 120},  {1330, 240, 1400, 1399}, {1199, 240, 1200, 1200},
    };
    for (const Case& c : cases)
        EXPECT_EQ(snapTick(c.tick, c.grid, c.lastTick), c.snapped) << c.tick << " on " << c.grid;
}

class QuantiseList : public ListTest {
protected:
    void SetUp() override
    {
        ListTest::SetUp();
        // Set far past every row so the last-tick rule only applies where a test lowers it.
        lastTick = 100000;
    }
    /// A row at exactly `ticks` (its ZEIT from the tempo list).
    void addAtTick(std::int32_t ticks, const std::string& text)
    {
        // The row gets the exact tick as its GESTICKS, with bulkUpdate raised only around the
        // append.
        list.marks().bulkUpdate = true;
        Row r = makeRow(song::ticksToMs(tempo, ticks), text);
        r.gesticks = ticks;
        ASSERT_FALSE(list.appendRow(r).has_value());
        list.marks().bulkUpdate = false;
    }
    QuantiseResult run(int grid, std::int32_t division = 480)
    {
        return quantise(list, grid, division, lastTick,
                        [this](std::int32_t ticks) { return song::ticksToMs(tempo, ticks); });
    }
    std::int32_t lastTick = 0;
};

TEST_F(QuantiseList, RowsEitherSideOfAGridPointEndEqual)
{
    addAtTick(230, "a");
    addAtTick(250, "b");
    addAtTick(480, "c"); // already on the grid
    addAtTick(601, "d");
    // Index 1 at 480 is a 240-tick grid. 230 and 250 both land on 240, 480 is already on the grid
    // and is not counted as moved, and 601 is 121 past 480, so it goes to 720.
    const QuantiseResult r = run(1);
    ASSERT_FALSE(r.refusal);
    EXPECT_EQ(r.rows, 4);
    EXPECT_EQ(r.moved, 3);
    const std::vector<Row> rows = reread();
    ASSERT_EQ(rows.size(), 4u);
    const std::int32_t ticks[] = {240, 240, 480, 720};
    for (std::size_t i = 0; i < 4; ++i) {
        const std::int32_t ms = song::ticksToMs(tempo, ticks[i]);
        EXPECT_EQ(rows[i].zeit, ms) << i;
        EXPECT_EQ(rows[i].strzeit, core::MsToTimeText(ms)) << i;
        EXPECT_EQ(rows[i].gesticks, song::msToTicks(tempo, ms)) << i;
    }
    EXPECT_EQ(rows[0].text, "a");
    EXPECT_EQ(rows[1].text, "b");
    EXPECT_TRUE(list.indexActive());
    EXPECT_EQ(list.currentPosition(), 0);
    EXPECT_TRUE(list.marks().listChanged);
}

TEST_F(QuantiseList, AGridOfNoTicksIsRefusedBeforeAnythingChanges)
{
    addAtTick(230, "a");
    list.marks().listChanged = false;
    // Division 3 with index 3 gives a zero grid, so the run is refused with " 3" appended to the
    // message, and listChanged stays false.
    const QuantiseResult r = run(3, 3);
    ASSERT_TRUE(r.refusal);
    EXPECT_EQ(r.refusal->message, (MessageId{1, 142}));
    EXPECT_EQ(r.refusal->appendText, " 3");
    EXPECT_EQ(reread()[0].gesticks, 230);
    EXPECT_FALSE(list.marks().listChanged);
}

TEST_F(QuantiseList, ARowTheSaveRulesRefuseLeavesEveryRowAsItWas)
{
    // 1330 ticks snap up to 1440 (1500 ms), which the song no longer holds.
    songLength = 1450;
    // Quarters at 480 move 1330 to 1440 ticks, which is 1500 ms, past the 1450 ms song. So even
    // "a", which would snap from 100 to 0, keeps its tick.
    addAtTick(100, "a");
    addAtTick(1330, "b");
    const QuantiseResult r = run(1);
    ASSERT_TRUE(r.refusal);
    EXPECT_EQ(r.refusal->message, (MessageId{1, 47}));
    const std::vector<Row> rows = reread();
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ(rows[0].gesticks, 100);
    EXPECT_EQ(rows[1].gesticks, 1330);
    EXPECT_TRUE(list.indexActive());
}

TEST_F(QuantiseList, TheLastTickRule)
{
    lastTick = 1300;
    addAtTick(1250, "end");
    // The snap is held to lastTick - 1, which is 1299, and is not refused.
    ASSERT_FALSE(run(0).refusal); // 1250 on quarters would be 1440 > 1300
    EXPECT_EQ(list.row(0).zeit, song::ticksToMs(tempo, 1299));
}

} // namespace
} // namespace versilla::lyrics::test
