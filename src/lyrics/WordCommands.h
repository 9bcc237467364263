#pragma once
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/Prompter.h"
#include "lyrics/AssignmentList.h"

namespace versilla::lyrics {

/// How a command of the word table ended.
struct WordCommandResult {
    /// The list changed as the command says (false: refused, declined or
    /// nothing to do; the list is as it was).
    bool done = false;
    /// A box to show: why it was refused, or a notice.
    std::optional<Refusal> message;

    static WordCommandResult ok() { return {true, std::nullopt}; }
    static WordCommandResult refused(Refusal r) { return {false, std::move(r)}; }
    static WordCommandResult nothing() { return {false, std::nullopt}; }
};

/// Record numbers of the rows at list positions `positions` (positions out of
/// range are left out), in list order. Marks taken from a grid survive a
/// command that reorders or adds rows when they are kept as record numbers.
std::vector<std::uint32_t> recNosAt(const AssignmentList& list, std::vector<int> positions);

/// List positions of the rows with record numbers `recNos` (rows that are gone
/// are left out), ascending.
std::vector<int> positionsOf(const AssignmentList& list, const std::vector<std::uint32_t>& recNos);

// ---- commands on the current row ---------------------------------------------------

/// New word: appends a blank row in edit state whose ZEIT is the current row's
/// (0 on an empty list), sets the new-row mark and disables the word commands
/// (wordCommandsEnabled off) until the row is saved or cancelled. False (nothing
/// changes) while a row is in edit state or the list is closed.
bool newWord(AssignmentList& list);

/// Delete word: refused with 1/24 while multi-selection is on, 1/25 at
/// beginning-of-file or on an empty list; otherwise asks 1/26 (information
/// icon, Yes/No) and Yes deletes the current row. After the question, whatever
/// the answer, the list-changed mark and "Eintragen"/"rückgängig" are set. A
/// file error is refused with 1/90 and its text. The Del key of the grid
/// runs the same command.
WordCommandResult deleteWord(AssignmentList& list, Prompter& prompter, bool multiSelectOn);

/// Line change: the current row goes into edit state (unless it is) with TEXT
/// "¶"; the user saves it. False without a current row.
bool lineChange(AssignmentList& list);

/// `text` with the no-space mark appended: an empty text becomes "¤" alone
/// (which the save refuses); a text ending in "¤" or "¶" gets none (nullopt).
std::optional<std::string> withNoSpaceMark(std::string_view text);

/// No space: puts the row in edit state with the mark appended (see
/// withNoSpaceMark); a row ending in "¤" or "¶" is refused with 1/43
/// (information, " ¤" appended) and stays as it was. Nothing without a current row.
WordCommandResult noSpace(AssignmentList& list);

// ---- commands on the marked rows -----------------------------------------------------
//
// `marked` are list positions of the marked rows (any order; the earliest row
// in the list is the first marked row). Every row the command would save is
// checked against the save rules first: when one would be refused, its
// refusal is returned and no row has changed. The views get one reset per
// command. Afterwards the cursor stands on the first marked row. Refused with
// 1/90 while a row is in edit state.

/// Copy to `targetMs`: 1/39 when the target is below 0 or beyond the song
/// length, 1/40 without marked rows, 1/41 when the copy would end beyond the
/// song length. Each marked row is added again at its ZEIT − first ZEIT +
/// target, same TEXT, STRZEIT of the new time, START 0, MEHRFACH 1. The
/// source rows are unchanged.
WordCommandResult copyRows(AssignmentList& list, const std::vector<int>& marked, std::int64_t targetMs);

/// Move by `shiftMs`: 1/62 without marked rows, 1/63 for a shift of 0 (focus
/// `s2_schiebenzeit`), 1/64 when the first row would start before 0 ms, 1/65
/// when the last would end beyond the song length. Each marked row gets ZEIT +
/// shift and STRZEIT of the new time (GESTICKS follows through the save).
WordCommandResult moveRows(AssignmentList& list, const std::vector<int>& marked, std::int64_t shiftMs);

/// Range delete: 1/68 without marked rows; asks 1/69 (question, Yes/No), No
/// ends without change (not done); Yes deletes every marked row.
WordCommandResult deleteRows(AssignmentList& list, const std::vector<int>& marked, Prompter& prompter);

// ---- helpers shared by the commands that rewrite many rows ------------------------

/// Writes each row of `rows` (which must carry record numbers) as its record,
/// in order: the row goes into edit state, takes the values, is saved. Stops
/// at the first refusal and returns it, after putting the rows it already
/// wrote back to their values in `originals` (same order as `rows`; written
/// with the bulk-update mark, so they get exactly their old values).
std::optional<Refusal> rewriteRows(AssignmentList& list, const std::vector<Row>& rows,
                                   const std::vector<Row>& originals);

} // namespace versilla::lyrics
