/*
 * Pure arithmetic and text rules for the staff view, with no access to the list or workspace.
 * dragMove turns pointer moves into a label position, and dropTick turns the final position into a
 * tick relative to the row's own GESTICKS. newSyllableAt maps a right click to a system and tick.
 * appendNoSpaceMark and checkWord apply the word dialog's rules and return refusals that name the
 * field to focus; trimmed and noteCountOf prepare their input.
 */
#include "staff/StaffEditing.h"

#include "lyrics/Marks.h"
#include "staff/StaffLayout.h"

#include <algorithm>
#include <charconv>

namespace versilla::staff {

namespace {

// A vertical drag of at least this many pixels moves the label to the other system.
constexpr int kSystemSwitchDistance = 150;
// A label with its top above this line sits in the first system, one below it
// in the second (syllables have their tops at 120 and 280).
constexpr int kSystemBoundary = 270;
constexpr int kLastLeft = 699;          // a label's left edge stays below this

Refusal refused(MessageId message, std::string append, std::string focus) {
    Refusal r;
    r.message = message;
    r.appendText = std::move(append);
    r.focusField = std::move(focus);
    r.icon = PromptIcon::Error;
    return r;
}

const std::string kNoSpaceAppend = std::string(" ") + lyrics::kNoSpace;
const std::string kLineBreakAppend = std::string(" ") + lyrics::kLineBreak;

} // namespace

LabelPosition dragMove(const DragStart& start, LabelPosition current, int x, int y) {
    LabelPosition next = current;
    const int left = current.left + (x - start.pressX);
    // A left outside the allowed range is ignored, not clamped, so the label keeps its last valid
    // left.
    if (left >= kLeftEdge && left < kLastLeft) next.left = left;
    // A first-system label can only move down and a second-system label only up, so at most one
    // switch applies per move.
    if (y - start.pressY >= kSystemSwitchDistance && current.top < kSystemBoundary)
        next.top = current.top + kSystemHeight;
    else if (start.pressY - y >= kSystemSwitchDistance && current.top > kSystemBoundary)
        next.top = current.top - kSystemHeight;
    return next;
}

std::int32_t dropTick(const DragStart& start, LabelPosition dropped, int ticksPerEighth) {
    // At least 1 tick per eighth keeps the divisions defined; 64-bit products avoid overflow
    // before truncation.
    const std::int64_t tpe = std::max(1, ticksPerEighth);
    // With 120 ticks per eighth, moving 20 pixels right adds 20 × 120 / 40 = 60 ticks, half an
    // eighth.
    const std::int64_t across = static_cast<std::int64_t>(dropped.left - start.left) * tpe / kEighthWidth;
    // A top difference of one system height adds one system's eighths; a negative difference
    // subtracts them.
    const std::int64_t systems = kEighthsPerSystem * tpe * (dropped.top - start.top) / kSystemHeight;
    return static_cast<std::int32_t>(start.gesticks + across + systems);
}

std::optional<NewSyllableSpot> newSyllableAt(int x, int y, int achtel1, int achtel2, int ticksPerEighth) {
    if (x < kLeftEdge || x >= kRightEdge) return std::nullopt;
    int system = -1;
    // Each band is 20 pixels around a system's syllable top; clicks between the bands name no
    // spot.
    if (y >= 115 && y <= 135)
        system = 0;
    else if (y >= 275 && y <= 295)
        system = 1;
    if (system < 0) return std::nullopt;
    const std::int64_t tpe = std::max(1, ticksPerEighth);
    const int eighth = system == 0 ? achtel1 : achtel2;
    NewSyllableSpot spot;
    spot.system = system;
    // With achtel1 = 5, 120 ticks per eighth and x = 100, the tick is 4 × 120 + 40 × 120 / 40 =
    // 600.
    spot.tick = static_cast<std::int32_t>((eighth - 1) * tpe + (x - kLeftEdge) * tpe / kEighthWidth);
    return spot;
}

SyllableButton appendNoSpaceMark(std::string_view word) {
    SyllableButton out;
    out.word = std::string(word);
    // An empty word gets the mark alone; a word already ending in either mark is refused, so a
    // mark is never doubled.
    if (word.empty()) {
        out.word = std::string(1, lyrics::kNoSpace);
    } else if (word.back() != lyrics::kNoSpace && word.back() != lyrics::kLineBreak) {
        out.word += lyrics::kNoSpace;
    } else {
        out.refusal = refused(MessageId{16, 7}, kNoSpaceAppend, "wort");
    }
    return out;
}

std::string trimmed(std::string_view text) {
    // Only spaces are trimmed, not tabs or other blanks.
    const auto first = text.find_first_not_of(' ');
    if (first == std::string_view::npos) return {};
    const auto last = text.find_last_not_of(' ');
    return std::string(text.substr(first, last - first + 1));
}

std::int64_t noteCountOf(std::string_view mehrfach) {
    const std::string text = trimmed(mehrfach);
    std::int64_t value = 0;
    const auto [p, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    // Text like "3x" or "+3", or a number out of range, yields 0, which checkWord refuses as a
    // count below 1.
    if (ec != std::errc() || p != text.data() + text.size()) return 0;
    return value;
}

WordCheck checkWord(std::string_view word, std::string_view mehrfach, WordMode mode) {
    WordCheck check;
    const std::string w = trimmed(word);
    // Marks are counted on the trimmed word, so trailing blanks do not hide a mark at the end.
    const auto marks = std::count(w.begin(), w.end(), lyrics::kNoSpace);
    const auto refuse = [&check](Refusal r) {
        check.verdict = WordVerdict::Refuse;
        check.refusal = std::move(r);
        return check;
    };
    // The rules run in order and the first failure returns, so a word with two marks never reaches
    // the count check.
    if (w.empty()) {
        if (mode == WordMode::Edit) {
            check.verdict = WordVerdict::AskDelete;
            return check;
        }
        return refuse(refused(MessageId{16, 1}, {}, "wort"));
    }
    if (w.size() == 1 && w[0] == lyrics::kNoSpace) return refuse(refused(MessageId{16, 3}, kNoSpaceAppend, "wort"));
    if (marks >= 2) return refuse(refused(MessageId{16, 4}, kNoSpaceAppend, "wort"));
    if (marks == 1 && w.back() != lyrics::kNoSpace) return refuse(refused(MessageId{16, 5}, kNoSpaceAppend, "wort"));
    if (noteCountOf(mehrfach) <= 0) return refuse(refused(MessageId{16, 6}, {}, "mehrfach"));
    // A lone line-break mark may stand as a row of its own; combined with any other character it
    // is refused.
    if (w.find(lyrics::kLineBreak) != std::string::npos && w.size() >= 2)
        return refuse(refused(MessageId{16, 8}, kLineBreakAppend, "wort"));
    return check;
}

} // namespace versilla::staff
