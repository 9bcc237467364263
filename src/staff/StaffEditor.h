#pragma once
// The changes the staff view makes to the assignment list: a syllable moved to
// another tick, a syllable edited or deleted in the word dialog, a new syllable.
// Each keeps the row snapshot in step with the list so the page can be drawn
// again at once.
#include "core/Prompter.h"

#include <cstdint>
#include <optional>
#include <string>

namespace versilla::song {
class Workspace;
}

namespace versilla::staff {

/// What the word dialog hands back (`wort`, `startwort`, `mehrfach`).
struct WordEntry {
    std::string word;        ///< Windows-1252
    bool startWord = false;
    std::int32_t mehrfach = 1;
};

enum class DropOutcome {
    Unchanged, ///< the tick is the row's own (or the row is gone): redraw only
    Moved,     ///< the row has the new tick and time
    PastEnd,   ///< at or after the song's end: `refusal` is 1/1; the label goes back
    Refused,   ///< the save refused the row (`refusal`); nothing changed
};
struct DropResult {
    DropOutcome outcome = DropOutcome::Unchanged;
    std::optional<Refusal> refusal;
    int position = -1; ///< list position of the row afterwards (-1: none)
};

/// A syllable (entry `row` of the row snapshot) dropped on `newTick`: before the
/// song's end tick the row gets GESTICKS = newTick, ZEIT its time and STRZEIT
/// the time text (saved with the bulk-update mark, so the tick stays exact),
/// the snapshot is taken again (mode 2), the row becomes current and
/// "Eintragen"/"rückgängig" are enabled. Never throws.
DropResult moveSyllable(song::Workspace& workspace, int row, std::int32_t newTick);

/// Time (ZEIT) of snapshot entry `row`; none when out of range.
std::optional<std::int32_t> startTimeOf(const song::Workspace& workspace, int row);

struct EditResult {
    bool deleted = false;            ///< the row was deleted (empty word)
    std::optional<Refusal> refusal;  ///< a save refused; the row stays as it was stored
};

/// The word dialog closed with OK on snapshot entry `row`. A non-empty word:
/// ticking `startWord` takes START from every other row (snapshot and list);
/// the row gets TEXT, START and MEHRFACH. An empty word deletes the row and
/// takes the snapshot (mode 1). The list-changed mark is set; when the text is
/// the one the row had and the mark was clear before, it is cleared again and
/// "Eintragen"/"rückgängig" are disabled. Out-of-range `row`: nothing happens.
EditResult editSyllable(song::Workspace& workspace, int row, const WordEntry& entry);

struct AddResult {
    bool added = false;
    std::optional<Refusal> refusal;  ///< a save refused (nothing added)
    int position = -1;               ///< list position of the new row
};

/// A new syllable at `tick` after the dialog closed with OK: the list-changed
/// mark is set; with `slotFree` a row (TEXT, GESTICKS = tick, ZEIT, STRZEIT,
/// START and MEHRFACH as for editing) is saved with the bulk-update mark;
/// the snapshot is taken (mode 0 when added, else 2) and the new row becomes
/// current. "Eintragen"/"rückgängig" are enabled when a row was added.
AddResult addSyllable(song::Workspace& workspace, std::int32_t tick, const WordEntry& entry, bool slotFree);

} // namespace versilla::staff
