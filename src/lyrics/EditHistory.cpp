/*
 * Keeps undo and redo steps as whole row lists and puts a list back into the assignment list.
 * commit compares with sameRows, so a command that leaves the rows as they were adds no step. undo
 * and redo move one step between the two stacks and make its rows the base that the next commit
 * compares with. restoreRows is the caller's half: it writes the returned rows into the list as
 * one bulk reset.
 */
#include "lyrics/EditHistory.h"

#include <algorithm>

namespace versilla::lyrics {

namespace {

// recNo is not compared, so rows stored again under new record numbers still count as equal.
bool sameRow(const Row& a, const Row& b) {
    return a.zeit == b.zeit && a.text == b.text && a.strzeit == b.strzeit && a.gesticks == b.gesticks &&
           a.start == b.start && a.mehrfach == b.mehrfach;
}

} // namespace

bool sameRows(const std::vector<Row>& a, const std::vector<Row>& b) {
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), sameRow);
}

void EditHistory::reset(std::vector<Row> rows) {
    m_undo.clear();
    m_redo.clear();
    m_base = std::move(rows);
}

void EditHistory::rebase(std::vector<Row> rows) {
    m_base = std::move(rows);
}

bool EditHistory::commit(const std::string& name, std::vector<Row> rows) {
    if (sameRows(rows, m_base))
        return false;
    // rows is copied into the step here and only moved into the base afterwards; moving it first
    // would leave the base empty.
    m_undo.push_back(Step{name, std::move(m_base), rows});
    // The oldest step leaves from the front of the deque; with a limit of 100, the 101st commit
    // drops the first step.
    while (m_undo.size() > m_limit)
        m_undo.pop_front();
    // A new edit after undos makes the redo steps unreachable, so they are dropped.
    m_redo.clear();
    m_base = std::move(rows);
    return true;
}

std::string EditHistory::undoName() const {
    return m_undo.empty() ? std::string() : m_undo.back().name;
}

std::string EditHistory::redoName() const {
    return m_redo.empty() ? std::string() : m_redo.back().name;
}

std::optional<std::vector<Row>> EditHistory::undo() {
    if (m_undo.empty())
        return std::nullopt;
    Step step = std::move(m_undo.back());
    m_undo.pop_back();
    // before is copied, because the step keeps it for redo.
    m_base = step.before;
    m_redo.push_back(std::move(step));
    return m_base;
}

std::optional<std::vector<Row>> EditHistory::redo() {
    if (m_redo.empty())
        return std::nullopt;
    Step step = std::move(m_redo.back());
    m_redo.pop_back();
    m_base = step.after;
    m_undo.push_back(std::move(step));
    return m_base;
}

storage::Status restoreRows(AssignmentList& list, const std::vector<Row>& rows) {
    list.cancel();
    const int current = list.currentPosition();
    ListMarks& marks = list.marks();
    // The caller's bulkUpdate value is put back at the end, so a caller that was already in bulk
    // mode stays in it.
    const bool bulk = marks.bulkUpdate;
    marks.bulkUpdate = true;
    list.beginBulk();
    storage::Status status = list.zap();
    if (status) {
        for (const Row& row : rows) {
            // On the first refused row the remaining rows are not appended, and the list keeps the
            // rows stored so far.
            if (auto refusal = list.appendRow(row)) {
                list.cancel();
                status = storage::Status::failure("row \"" + row.text + "\" cannot be stored again");
                break;
            }
        }
    }
    // std::clamp needs a non-empty range, so an empty restore leaves the current position as zap
    // left it.
    if (list.rowCount() > 0)
        list.setCurrentPosition(std::clamp(current, 0, list.rowCount() - 1));
    marks.bulkUpdate = bulk;
    marks.listChanged = true;
    marks.staffRefresh = true;
    marks.writeUndoEnabled = true;
    list.endBulk();
    list.notifyMarksChanged();
    return status;
}

} // namespace versilla::lyrics
