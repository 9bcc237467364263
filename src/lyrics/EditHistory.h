#pragma once
// Undo and redo of the edits of the assignment list. The list is small (a
// song holds a few hundred rows), so each step keeps the rows before and after
// it; undo and redo put one of them back as the whole list.
#include "lyrics/AssignmentList.h"
#include "storage/Status.h"

#include <cstddef>
#include <deque>
#include <optional>
#include <string>
#include <vector>

namespace versilla::lyrics {

/// Whether two lists hold the same rows: every field a view shows or writing
/// reads (record numbers and ACHTEL do not count).
bool sameRows(const std::vector<Row>& a, const std::vector<Row>& b);

/// The undo and redo history of the assignment list.
///
/// The history knows the rows as the last step left them (its base). A command
/// that changed the list ends with commit(name, rows now): when the rows differ
/// from the base, a step (name, base, rows now) is added, the redo steps are
/// dropped and the rows become the base. Undo hands back the rows before the
/// last step, redo the rows after the next one; the caller puts them into the
/// list (restoreRows()). Changes that are no edit (writing the lyrics into the
/// song, which reads the list back, or a tempo change) call rebase(): the base
/// follows without a step and the steps stay. At most `limit` steps are kept;
/// the oldest go first.
class EditHistory {
public:
    /// Steps kept by default.
    static constexpr std::size_t kDefaultLimit = 100;

    explicit EditHistory(std::size_t limit = kDefaultLimit) : m_limit(limit < 1 ? 1 : limit) {}

    /// Forgets every step (another song was opened); `rows` become the base.
    void reset(std::vector<Row> rows);
    /// The base follows `rows` without a step.
    void rebase(std::vector<Row> rows);
    /// Adds a step named `name` when `rows` differ from the base. True when one was added.
    bool commit(const std::string& name, std::vector<Row> rows);

    bool canUndo() const { return !m_undo.empty(); }
    bool canRedo() const { return !m_redo.empty(); }
    /// Name of the step undo (redo) would take back (do again); empty when none.
    std::string undoName() const;
    std::string redoName() const;
    std::size_t undoCount() const { return m_undo.size(); }
    std::size_t redoCount() const { return m_redo.size(); }
    std::size_t limit() const { return m_limit; }

    /// Takes the last step back: the rows to put into the list (they become the
    /// base). None when there is nothing to undo.
    std::optional<std::vector<Row>> undo();
    /// Does the next undone step again. None when there is nothing to redo.
    std::optional<std::vector<Row>> redo();

    const std::vector<Row>& base() const { return m_base; }

private:
    struct Step {
        std::string name;
        std::vector<Row> before;
        std::vector<Row> after;
    };
    std::size_t m_limit;
    std::vector<Row> m_base;
    std::deque<Step> m_undo;
    std::vector<Step> m_redo;
};

/// Replaces every row of `list` with `rows`, in their order, exactly as given
/// (stored with the bulk-update mark, so GESTICKS and STRZEIT stay as they
/// are), as one reset for the views. The row at the old current position (or
/// the last one) is current afterwards; the list-changed, staff-refresh marks
/// and "Eintragen"/"rückgängig" are set. A row in edit state is cancelled
/// first. Fails on a file error (the list may then be partly restored).
storage::Status restoreRows(AssignmentList& list, const std::vector<Row>& rows);

} // namespace versilla::lyrics
