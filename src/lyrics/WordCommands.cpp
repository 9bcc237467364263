/*
 * Implements the word table's commands on the current row (new word, delete, line change, no-space
 * mark) and on the marked rows (copy, move, range delete), plus conversions between list positions
 * and record numbers. The marked-row commands share one sequence. They refuse while a row is in
 * edit state, normalise the marks with sortedMarks, and build the new rows. Each row is checked
 * with checkRow before any write, and only then is the list changed inside a Bulk guard. Marks
 * become record numbers before rows are added or removed, because positions shift while record
 * numbers stay.
 */
#include "lyrics/WordCommands.h"

#include <algorithm>
#include <limits>

#include "core/TimeText.h"
#include "lyrics/Marks.h"

namespace versilla::lyrics {

namespace {

Refusal errorBox(int group, int number, std::string append = {}, std::string focus = {})
{
    return Refusal{MessageId{group, number}, std::move(append), std::move(focus), PromptIcon::Error};
}

Refusal editing() { return errorBox(1, 90, " (a row is in edit state)"); }

// The song length comes from an optional callback; without one it is 0, so copyRows accepts only
// target 0 and moveRows refuses any move that ends above 0.
std::int32_t songLength(const AssignmentList& list)
{
    const SaveContext& context = list.saveContext();
    return context.songLengthMs ? context.songLengthMs() : 0;
}

/// Marked positions in range, ascending, without repeats.
std::vector<int> sortedMarks(const AssignmentList& list, std::vector<int> marked)
{
    // Out-of-range positions go first, then the rest are sorted and repeats removed: {5, 2, 5, −1}
    // on a 4-row list gives {2}.
    marked.erase(std::remove_if(marked.begin(), marked.end(),
                                [&](int p) { return p < 0 || p >= list.rowCount(); }),
                 marked.end());
    std::sort(marked.begin(), marked.end());
    marked.erase(std::unique(marked.begin(), marked.end()), marked.end());
    return marked;
}

/// Checks every row of `rows` against the save rules; the first refusal.
std::optional<Refusal> checkAll(const AssignmentList& list, std::vector<Row>& rows)
{
    // Stops at the first refused row, and later rows are not checked; callers pass a separate
    // vector so the rows they write afterwards stay those they built.
    for (Row& r : rows)
        if (auto refusal = list.checkRow(r))
            return refusal;
    return std::nullopt;
}

void goToRecord(AssignmentList& list, std::uint32_t recNo)
{
    const int pos = list.positionOfRecNo(recNo);
    // A record that is gone leaves the cursor where it is.
    if (pos >= 0)
        list.setCurrentPosition(pos);
}

/// Brackets a change of many rows so views get one reset, also on early returns.
class Bulk {
public:
    // beginBulk here and endBulk in the destructor pair up on every return after construction;
    // copying is deleted so endBulk cannot run twice.
    explicit Bulk(AssignmentList& list) : m_list(list) { m_list.beginBulk(); }
    ~Bulk() { m_list.endBulk(); }
    Bulk(const Bulk&) = delete;
    Bulk& operator=(const Bulk&) = delete;

private:
    AssignmentList& m_list;
};

} // namespace

std::vector<std::uint32_t> recNosAt(const AssignmentList& list, std::vector<int> positions)
{
    std::vector<std::uint32_t> out;
    // Rows with record number 0 are left out, so the result can be shorter than the in-range
    // positions.
    for (int p : sortedMarks(list, std::move(positions)))
        if (const std::uint32_t r = list.row(p).recNo; r != 0)
            out.push_back(r);
    return out;
}

std::vector<int> positionsOf(const AssignmentList& list, const std::vector<std::uint32_t>& recNos)
{
    std::vector<int> out;
    for (std::uint32_t r : recNos)
        if (const int p = list.positionOfRecNo(r); p >= 0)
            out.push_back(p);
    // Sorted by position, so the result is in list order whatever order `recNos` had.
    std::sort(out.begin(), out.end());
    return out;
}

// ---- current row -----------------------------------------------------------------------

bool newWord(AssignmentList& list)
{
    if (list.isEditing() || !list.isOpen())
        return false;
    // ZEIT is read before the append, from the row current at that moment, or is 0 without one.
    const std::int32_t zeit = list.currentPosition() >= 0 ? list.row(list.currentPosition()).zeit : 0;
    if (!list.appendBlankRow())
        return false;
    list.setZeit(zeit);
    ListMarks& marks = list.marks();
    marks.wordCommandsEnabled = false;
    marks.newRow = true;
    // Called once after both marks are set, so listeners see them together.
    list.notifyMarksChanged();
    return true;
}

WordCommandResult deleteWord(AssignmentList& list, Prompter& prompter, bool multiSelectOn)
{
    // Multi-selection is tested first, so 1/24 wins over 1/25.
    if (multiSelectOn)
        return WordCommandResult::refused(errorBox(1, 24));
    if (list.bof() || list.currentPosition() < 0)
        return WordCommandResult::refused(errorBox(1, 25));
    Prompt question;
    question.message = MessageId{1, 26};
    question.icon = PromptIcon::Information;
    question.buttons = PromptButtons::YesNo;
    question.defaultAnswer = Answer::Yes;
    WordCommandResult result = WordCommandResult::nothing();
    if (prompter.ask(question) == Answer::Yes) {
        if (auto st = list.removeCurrent(); !st)
            result = WordCommandResult::refused(errorBox(1, 90, " " + st.message()));
        else
            result = WordCommandResult::ok();
    }
    // These marks are set after the question whatever happened, also on No and on a failed
    // removal.
    ListMarks& marks = list.marks();
    marks.listChanged = true;
    marks.writeUndoEnabled = true;
    list.notifyMarksChanged();
    return result;
}

bool lineChange(AssignmentList& list)
{
    if (list.currentPosition() < 0)
        return false;
    return list.setText(kLineBreakText);
}

std::optional<std::string> withNoSpaceMark(std::string_view text)
{
    // An empty text gets the mark alone; "Lie" becomes "Lie¤".
    if (text.empty())
        return std::string(1, kNoSpace);
    // A text already ending in either mark gets none, so repeating the command never adds a second
    // mark.
    if (text.back() == kNoSpace || text.back() == kLineBreak)
        return std::nullopt;
    std::string out(text);
    out += kNoSpace;
    return out;
}

WordCommandResult noSpace(AssignmentList& list)
{
    if (list.currentPosition() < 0)
        return WordCommandResult::nothing();
    const std::optional<std::string> marked = withNoSpaceMark(list.editRow().text);
    if (!marked) {
        Refusal info = errorBox(1, 43, std::string(" ") + kNoSpace);
        // errorBox always sets the error icon, so it is switched to information here.
        info.icon = PromptIcon::Information;
        return WordCommandResult::refused(std::move(info));
    }
    if (!list.setText(*marked))
        return WordCommandResult::nothing();
    return WordCommandResult::ok();
}

// ---- marked rows -------------------------------------------------------------------------

std::optional<Refusal> rewriteRows(AssignmentList& list, const std::vector<Row>& rows,
                                   const std::vector<Row>& originals)
{
    // `done` counts only rows saved successfully; the failing row is not counted, so the rollback
    // restores exactly rows 0..done−1.
    std::size_t done = 0;
    std::optional<Refusal> refusal;
    for (; done < rows.size(); ++done) {
        const Row& r = rows[done];
        const int pos = list.positionOfRecNo(r.recNo);
        // A row that is gone, cannot be made current or cannot enter edit state stops the run with
        // 1/90 naming its record number.
        if (pos < 0 || !list.setCurrentPosition(pos) || !list.edit()) {
            refusal = errorBox(1, 90, " (row " + std::to_string(r.recNo) + " cannot be edited)");
            break;
        }
        list.setZeit(r.zeit);
        list.setText(r.text);
        list.setStrzeit(r.strzeit);
        list.setGesticks(r.gesticks);
        list.setStart(r.start);
        list.setMehrfach(r.mehrfach);
        list.setAchtel(r.achtel);
        // A refused post is cancelled before the rollback moves the cursor to other rows.
        if ((refusal = list.post())) {
            list.cancel();
            break;
        }
    }
    if (!refusal)
        return std::nullopt;
    // Put back what was already written, exactly as it was.
    ListMarks& marks = list.marks();
    // The caller's bulk mark is saved and put back, and is forced on while the old values are
    // restored.
    const bool bulk = marks.bulkUpdate;
    marks.bulkUpdate = true;
    // originals[i] is paired with rows[i]; a row that cannot be restored is skipped and the rest
    // are still tried.
    for (std::size_t i = 0; i < done && i < originals.size(); ++i) {
        const Row& o = originals[i];
        const int pos = list.positionOfRecNo(o.recNo);
        if (pos < 0 || !list.setCurrentPosition(pos) || !list.edit())
            continue;
        list.setZeit(o.zeit);
        list.setText(o.text);
        list.setStrzeit(o.strzeit);
        list.setGesticks(o.gesticks);
        list.setStart(o.start);
        list.setMehrfach(o.mehrfach);
        list.setAchtel(o.achtel);
        if (list.post())
            list.cancel();
    }
    marks.bulkUpdate = bulk;
    list.notifyMarksChanged();
    return refusal;
}

WordCommandResult copyRows(AssignmentList& list, const std::vector<int>& marked, std::int64_t targetMs)
{
    if (list.isEditing())
        return WordCommandResult::refused(editing());
    // Widened to 64 bits so the sums below cannot overflow.
    const std::int64_t length = songLength(list);
    if (targetMs < 0 || targetMs > length)
        return WordCommandResult::refused(errorBox(1, 39));
    const std::vector<int> rows = sortedMarks(list, marked);
    if (rows.empty())
        return WordCommandResult::refused(errorBox(1, 40));
    // The first and last marked rows in list order give the span: ZEITs 1000 and 3000 copied to
    // 5000 end at 7000, which must not exceed the song length.
    const std::int64_t z0 = list.row(rows.front()).zeit;
    const std::int64_t z1 = list.row(rows.back()).zeit;
    if (z1 + targetMs - z0 > length)
        return WordCommandResult::refused(errorBox(1, 41));

    std::vector<Row> copies;
    for (int p : rows) {
        const Row& source = list.row(p);
        Row copy;
        // Each copy keeps its offset from the first marked row: 2200 with first 1000 and target
        // 5000 lands at 6200, clamped into int32 range.
        const std::int64_t zeit = std::int64_t{source.zeit} - z0 + targetMs;
        copy.zeit = static_cast<std::int32_t>(
            std::clamp<std::int64_t>(zeit, std::numeric_limits<std::int32_t>::min(), std::numeric_limits<std::int32_t>::max()));
        copy.text = source.text;
        copy.strzeit = core::MsToTimeText(copy.zeit);
        copy.start = 0;
        copy.mehrfach = 1;
        copies.push_back(std::move(copy));
    }
    std::vector<Row> checked = copies;
    if (auto refusal = checkAll(list, checked))
        return WordCommandResult::refused(std::move(*refusal));

    // Source record numbers are taken before any append, since the positions in `rows` may shift
    // once copies are added.
    const std::vector<std::uint32_t> sources = recNosAt(list, rows);
    Bulk bulk(list);
    std::vector<std::uint32_t> added;
    for (const Row& copy : copies) {
        // On a refusal the pending row is cancelled and every copy added so far is removed again.
        if (auto refusal = list.appendRow(copy)) {
            list.cancel();
            // Take back the copies already added.
            for (std::uint32_t r : added)
                if (const int pos = list.positionOfRecNo(r); pos >= 0)
                    (void)list.removeAt(pos);
            if (!sources.empty())
                goToRecord(list, sources.front());
            return WordCommandResult::refused(std::move(*refusal));
        }
        // The appended row is taken as current; its record number is kept for that rollback.
        added.push_back(list.row(list.currentPosition()).recNo);
    }
    if (!sources.empty())
        goToRecord(list, sources.front());
    return WordCommandResult::ok();
}

WordCommandResult moveRows(AssignmentList& list, const std::vector<int>& marked, std::int64_t shiftMs)
{
    if (list.isEditing())
        return WordCommandResult::refused(editing());
    const std::vector<int> rows = sortedMarks(list, marked);
    if (rows.empty())
        return WordCommandResult::refused(errorBox(1, 62));
    if (shiftMs == 0)
        return WordCommandResult::refused(errorBox(1, 63, "", "s2_schiebenzeit"));
    // The bounds use the first and last marked rows in list order: ZEIT 1000 with shift −1500
    // would start at −500 and gets 1/64.
    if (list.row(rows.front()).zeit + shiftMs < 0)
        return WordCommandResult::refused(errorBox(1, 64));
    if (list.row(rows.back()).zeit + shiftMs > songLength(list))
        return WordCommandResult::refused(errorBox(1, 65));

    std::vector<Row> originals;
    std::vector<Row> moved;
    for (int p : rows) {
        originals.push_back(list.row(p));
        Row r = list.row(p);
        // ZEIT is clamped to 0..int32 max, and STRZEIT is rebuilt from the clamped value.
        r.zeit = static_cast<std::int32_t>(std::clamp<std::int64_t>(r.zeit + shiftMs, 0, std::numeric_limits<std::int32_t>::max()));
        r.strzeit = core::MsToTimeText(r.zeit);
        moved.push_back(std::move(r));
    }
    std::vector<Row> checked = moved;
    if (auto refusal = checkAll(list, checked))
        return WordCommandResult::refused(std::move(*refusal));

    Bulk bulk(list);
    // GESTICKS is not carried: the save computes it from the new ZEIT.
    auto refusal = rewriteRows(list, moved, originals);
    // The cursor returns to the first marked row by record number whether or not the rewrite
    // succeeded.
    goToRecord(list, originals.front().recNo);
    if (refusal)
        return WordCommandResult::refused(std::move(*refusal));
    return WordCommandResult::ok();
}

WordCommandResult deleteRows(AssignmentList& list, const std::vector<int>& marked, Prompter& prompter)
{
    if (list.isEditing())
        return WordCommandResult::refused(editing());
    const std::vector<int> rows = sortedMarks(list, marked);
    if (rows.empty())
        return WordCommandResult::refused(errorBox(1, 68));
    Prompt question;
    question.message = MessageId{1, 69};
    question.icon = PromptIcon::Question;
    question.buttons = PromptButtons::YesNo;
    question.defaultAnswer = Answer::Yes;
    if (prompter.ask(question) != Answer::Yes)
        return WordCommandResult::nothing();

    // Record numbers are collected first, because each removal shifts the positions of later rows.
    const std::vector<std::uint32_t> recNos = recNosAt(list, rows);
    Bulk bulk(list);
    for (std::uint32_t r : recNos) {
        const int pos = list.positionOfRecNo(r);
        if (pos < 0)
            continue;
        // A failed removal stops the loop and returns 1/90 with the status text.
        if (auto st = list.removeAt(pos); !st)
            return WordCommandResult::refused(errorBox(1, 90, " " + st.message()));
    }
    return WordCommandResult::ok();
}

} // namespace versilla::lyrics
