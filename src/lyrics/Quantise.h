#pragma once
#include <cstdint>
#include <functional>
#include <optional>

#include "core/Prompter.h"
#include "lyrics/AssignmentList.h"

namespace versilla::lyrics {

/// The grids of the beat synchronisation, by their index in the dialog's list
/// and the settings field "QUANTISIER".
enum class QuantiseGrid { Viertel = 0, Achtel = 1, Achteltriolen = 2, Sechzehntel = 3 };

/// Grid size in ticks for grid `index` (0 quarters, 1 eighths, 2 eighth
/// triplets, 3 sixteenths) at `ticksPerQuarter`: d, d/2, d/3, d/4 truncated.
/// 0 for an index outside 0..3 or a division too small for the grid.
std::int32_t gridTicks(int index, std::int32_t ticksPerQuarter);

/// The grid point for tick `h` on a grid of `g` > 0 ticks: the nearer one, a
/// remainder of exactly half a step (g/2 truncated) or less going to the
/// earlier point; a point past `lastTick` becomes lastTick − 1.
std::int32_t snapTick(std::int32_t h, std::int32_t g, std::int32_t lastTick);

/// What the pass did or why it did not run.
struct QuantiseResult {
    std::optional<Refusal> refusal; ///< set: nothing changed
    int rows = 0;                   ///< rows rewritten
    int moved = 0;                  ///< rows whose ZEIT changed
};

/// Snaps every row to the grid `gridIndex`: GESTICKS becomes snapTick() of its
/// GESTICKS, ZEIT `ticksToMs` of that tick and STRZEIT its time text, and the
/// row is saved through the save rules (which set GESTICKS again from ZEIT).
/// The index is switched off while the rows are rewritten and on again
/// afterwards; the first row is current and the views get one reset.
/// Refused, with nothing changed: a grid of 0 ticks with 1/142 (the grid's
/// ticks appended), a row the save rules would refuse with that refusal (the
/// row is made current), a row in edit state with 1/90.
QuantiseResult quantise(AssignmentList& list, int gridIndex, std::int32_t ticksPerQuarter, std::int32_t lastTick,
                        const std::function<std::int32_t(std::int32_t ticks)>& ticksToMs);

} // namespace versilla::lyrics
