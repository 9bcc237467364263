#pragma once
// The mouse arithmetic of the staff view and the rules of the word dialog:
// where a dragged syllable goes, which tick it lands on, where a new syllable
// may be added and which words the dialog accepts. Plain C++.
#include "core/Prompter.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace versilla::staff {

/// What a press on a syllable remembers.
struct DragStart {
    int pressX = 0;   ///< pointer position inside the label at the press
    int pressY = 0;
    int left = 0;     ///< the label's left and top at the press
    int top = 0;
    std::int32_t gesticks = 0; ///< GESTICKS of the label's row
};

struct LabelPosition {
    int left = 0;
    int top = 0;
    friend bool operator==(const LabelPosition&, const LabelPosition&) = default;
};

/// A pointer move to (`x`, `y`) inside the label at `current` while dragging:
/// the new left (current left + x − press x) applies only when 60 ≤ left < 699;
/// 150 or more pixels below the press moves a label of the first system (top
/// below 270) down one system, 150 or more above moves one of the second
/// system (top above 270) up one; a label never leaves the two systems.
/// Never fails.
LabelPosition dragMove(const DragStart& start, LabelPosition current, int x, int y);

/// The tick a dragged label lands on: its GESTICKS + (left − press left) ×
/// ticks per eighth / 40 (truncated toward zero) + 16 eighths per system moved.
std::int32_t dropTick(const DragStart& start, LabelPosition dropped, int ticksPerEighth);

/// A place for a new syllable: the band just above an eighth ruler.
struct NewSyllableSpot {
    int system = 0;          ///< 0 first, 1 second
    std::int32_t tick = 0;
};

/// A right click at (`x`, `y`) on the panel itself: inside 60 ≤ x < 700 and
/// 115 ≤ y ≤ 135 (first system) or 275 ≤ y ≤ 295 (second) it names the tick
/// (eighth shown for that system − 1) × ticks per eighth + (x − 60) × ticks
/// per eighth / 40. Elsewhere: none.
std::optional<NewSyllableSpot> newSyllableAt(int x, int y, int achtel1, int achtel2, int ticksPerEighth);

/// "Silbe" in the word dialog: the word with the no-space mark appended (the
/// mark alone for an empty word); a word that already ends with the no-space or
/// the line-break mark is refused with 16/7 and " ¤" (error icon).
struct SyllableButton {
    std::string word;
    std::optional<Refusal> refusal;
};
SyllableButton appendNoSpaceMark(std::string_view word);

enum class WordMode { Edit, New };

/// What "&Speichern" of the word dialog decides.
enum class WordVerdict {
    Accept,       ///< close with OK
    AskDelete,    ///< edit mode, empty word: ask 16/2 (Yes closes with OK and deletes)
    Refuse,       ///< show the refusal, keep the dialog open
};
struct WordCheck {
    WordVerdict verdict = WordVerdict::Accept;
    std::optional<Refusal> refusal; ///< Refuse: message, appended mark, field to focus ("wort", "mehrfach")
};

/// The rules of "&Speichern" for `word` (Windows-1252) and the note count text
/// `mehrfach` (blank is 0), first failing rule wins: empty word (edit: ask 16/2;
/// new: 16/1), the no-space mark alone (16/3), two no-space marks (16/4), one
/// not at the end (16/5), a count below 1 (16/6, focus "mehrfach"), a line-break
/// mark with other characters (16/8). Blanks around the word do not count.
WordCheck checkWord(std::string_view word, std::string_view mehrfach, WordMode mode);

/// The note count text as a number (blank or not a number: 0).
std::int64_t noteCountOf(std::string_view mehrfach);

/// `text` without leading and trailing blanks.
std::string trimmed(std::string_view text);

} // namespace versilla::staff
