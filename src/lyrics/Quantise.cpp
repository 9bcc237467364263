/*
 * Snaps every row's tick to a beat grid and rewrites all rows in one pass. Every new row is built
 * and checked against the save rules first, so a refusal from those checks leaves the rows
 * unchanged. Only then is the index switched off and rewriteRows writes the rows in record order.
 * gridTicks turns the grid index into a tick count, and snapTick does the rounding.
 */
#include "lyrics/Quantise.h"

#include <algorithm>
#include <limits>
#include <string>

#include "core/TimeText.h"
#include "lyrics/WordCommands.h"

namespace versilla::lyrics {

std::int32_t gridTicks(int index, std::int32_t ticksPerQuarter)
{
    // Example: at 480 ticks per quarter the grids are 480, 240, 160 and 120 ticks; at 2, the
    // triplet and sixteenth grids truncate to 0 and the pass refuses.
    static constexpr std::int32_t kDivisors[] = {1, 2, 3, 4};
    if (index < 0 || index > 3 || ticksPerQuarter <= 0)
        return 0;
    return ticksPerQuarter / kDivisors[index];
}

std::int32_t snapTick(std::int32_t h, std::int32_t g, std::int32_t lastTick)
{
    if (g <= 0)
        return h;
    // Example: with g = 120, h = 181 leaves r = 61, above 60, and goes to 240, while h = 180
    // leaves exactly 60 and goes to 120. With lastTick 200 the 240 becomes 199.
    const std::int64_t q = h / g;
    const std::int64_t r = std::int64_t{h} - q * g;
    // The 64-bit arithmetic keeps (q + 1) * g from overflowing near the int32 limit.
    std::int64_t n = r > g / 2 ? (q + 1) * g : q * g;
    if (n > lastTick)
        n = std::int64_t{lastTick} - 1;
    return static_cast<std::int32_t>(
        std::clamp<std::int64_t>(n, std::numeric_limits<std::int32_t>::min(), std::numeric_limits<std::int32_t>::max()));
}

QuantiseResult quantise(AssignmentList& list, int gridIndex, std::int32_t ticksPerQuarter, std::int32_t lastTick,
                        const std::function<std::int32_t(std::int32_t ticks)>& ticksToMs)
{
    QuantiseResult result;
    if (list.isEditing()) {
        result.refusal = Refusal{MessageId{1, 90}, " (a row is in edit state)", "", PromptIcon::Error};
        return result;
    }
    const std::int32_t g = gridTicks(gridIndex, ticksPerQuarter);
    if (g <= 0) {
        result.refusal = Refusal{MessageId{1, 142}, " " + std::to_string(ticksPerQuarter), "", PromptIcon::Error};
        return result;
    }

    // Every new row is checked before the first one changes.
    std::vector<Row> originals = list.rows();
    std::vector<Row> snapped;
    snapped.reserve(originals.size());
    for (const Row& old : originals) {
        Row r = old;
        r.gesticks = snapTick(old.gesticks, g, lastTick);
        // Without a converter ZEIT keeps its old value, so STRZEIT is rebuilt from the old time
        // and moved does not grow.
        r.zeit = ticksToMs ? ticksToMs(r.gesticks) : old.zeit;
        r.strzeit = core::MsToTimeText(r.zeit);
        Row check = r;
        // On a refusal the offending row is made current, and no row has been written yet.
        if (auto refusal = list.checkRow(check)) {
            list.setCurrentPosition(list.positionOfRecNo(old.recNo));
            result.refusal = std::move(refusal);
            return result;
        }
        if (r.zeit != old.zeit)
            ++result.moved;
        snapped.push_back(std::move(r));
    }

    list.beginBulk();
    // Record order while the times change, so no row moves under the pass.
    (void)list.setIndexActive(false);
    // Both lists are put into the same record-number order before rewriteRows receives them.
    std::sort(snapped.begin(), snapped.end(), [](const Row& a, const Row& b) { return a.recNo < b.recNo; });
    std::sort(originals.begin(), originals.end(), [](const Row& a, const Row& b) { return a.recNo < b.recNo; });
    auto refusal = rewriteRows(list, snapped, originals);
    (void)list.setIndexActive(true);
    list.first();
    list.endBulk();
    // moved is reset and rows stays 0, so a refused result reports no changes.
    if (refusal) {
        result.refusal = std::move(refusal);
        result.moved = 0;
        return result;
    }
    result.rows = static_cast<int>(snapped.size());
    return result;
}

} // namespace versilla::lyrics
