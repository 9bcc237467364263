// The mouse arithmetic of the staff view and the rules of the word dialog.
#include "staff/StaffEditing.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using namespace versilla;
using staff::LabelPosition;

const std::string kNoSpace = "\xA4";
const std::string kLineBreak = "\xB6";

TEST(StaffDrag, MovesStayInsideTheStaffAndSwitchSystemsAt150Pixels) {
    // Pressed at (5, 4) inside a label at (200, 120) of the first system.
    const staff::DragStart start{5, 4, 200, 120, 4800};
    struct Case {
        LabelPosition current;
        int x, y;
        LabelPosition expected;
    };
    // Lefts from 60 to 698 are applied and anything outside is ignored. A vertical move of 150 or
    // more changes system only between the first (top 120) and second (top 280 or 277).
    const std::vector<Case> cases = {
        {{200, 120}, 45, 4, {240, 120}},    // one eighth to the right
        {{200, 120}, 5 - 140, 4, {60, 120}}, // exactly the left edge
        {{200, 120}, 5 - 141, 4, {200, 120}}, // left of 60: not applied
        {{200, 120}, 5 + 498, 4, {698, 120}},
        {{200, 120}, 5 + 499, 4, {200, 120}}, // 699: not applied
        {{200, 120}, 5, 4 + 149, {200, 120}}, // less than 150 below
        {{200, 120}, 5, 4 + 150, {200, 280}}, // one system down
        {{200, 280}, 5, 4 + 150, {200, 280}}, // already in the second system: stays on the staff
        {{200, 277}, 5, 4 + 150, {200, 277}}, // also with the theme's 3-pixel shift
        {{200, 280}, 5, 4 - 150, {200, 120}}, // back up
        {{200, 120}, 5, 4 - 150, {200, 120}}, // nothing above the first system
    };
    for (const Case& c : cases) {
        EXPECT_EQ(staff::dragMove(start, c.current, c.x, c.y), c.expected) << c.x << "," << c.y;
    }
}

TEST(StaffDrag, DropTickAddsEighthsAndSystems) {
    const staff::DragStart start{5, 4, 200, 120, 4800};
    struct Case {
        LabelPosition dropped;
        int ticksPerEighth;
        std::int32_t tick;
    };
    // The tick grows by ticksPerEighth / 40 per pixel to the right plus 16 eighths per system
    // down; for example, 180 at the second system gives -20 * 6 + 16 * 240 = 3720 ticks more.
    const std::vector<Case> cases = {
        {{200, 120}, 240, 4800},              // a click without moving
        {{240, 120}, 240, 4800 + 240},        // one eighth later
        {{201, 120}, 240, 4800 + 6},          // one pixel is ticks per eighth / 40
        {{199, 120}, 100, 4800 - 2},          // -2.5 truncated toward zero
        {{200, 280}, 240, 4800 + 16 * 240},   // one system down: exactly 16 eighths
        {{180, 280}, 240, 4800 + 16 * 240 - 120},
    };
    for (const Case& c : cases)
        EXPECT_EQ(staff::dropTick(start, c.dropped, c.ticksPerEighth), c.tick) << c.dropped.left << "," << c.dropped.top;
    const staff::DragStart lower{5, 4, 300, 280, 9000};
    // Dropping from the second system back onto the first takes 16 eighths off.
    EXPECT_EQ(staff::dropTick(lower, {300, 120}, 240), 9000 - 16 * 240);
}

TEST(StaffNewSyllable, OnlyTheBandsAboveTheRulersTakeANewSyllable) {
    struct Case {
        int x, y;
        bool hit;
        int system;
        std::int32_t tick;
    };
    // First system shows eighth 33, the second eighth 49; 240 ticks per eighth.
    const std::vector<Case> cases = {
        {60, 115, true, 0, 32 * 240},
        {100, 135, true, 0, 32 * 240 + 240},
        {699, 120, true, 0, 32 * 240 + 639 * 6},
        {59, 120, false, 0, 0},
        {700, 120, false, 0, 0},
        {80, 114, false, 0, 0},
        {80, 136, false, 0, 0},
        {80, 275, true, 1, 48 * 240 + 120},
        {80, 295, true, 1, 48 * 240 + 120},
        {80, 274, false, 0, 0},
        {80, 296, false, 0, 0},
        {80, 200, false, 0, 0},
    };
    for (const Case& c : cases) {
        const auto spot = staff::newSyllableAt(c.x, c.y, 33, 49, 240);
        ASSERT_EQ(spot.has_value(), c.hit) << c.x << "," << c.y;
        if (!spot) continue;
        EXPECT_EQ(spot->system, c.system);
        EXPECT_EQ(spot->tick, c.tick) << c.x << "," << c.y;
    }
}

TEST(WordDialogRules, SaveRefusesTheFirstBrokenRule) {
    struct Case {
        std::string word, mehrfach;
        staff::WordMode mode;
        staff::WordVerdict verdict;
        int message;      // 0: none
        std::string append, focus;
    };
    using staff::WordMode;
    using staff::WordVerdict;
    // The first failing rule wins, so a line break with mehrfach 0 gets message 6, not 8. A lone
    // mark gets 3, two marks 4 and a mark before the end 5; a blank word in Edit mode asks to
    // delete, while an empty one in New mode is refused with 1.
    const std::vector<Case> cases = {
        {"Hal" + kNoSpace, "1", WordMode::Edit, WordVerdict::Accept, 0, "", ""},
        {"  ", "1", WordMode::Edit, WordVerdict::AskDelete, 0, "", ""},
        {"", "1", WordMode::New, WordVerdict::Refuse, 1, "", "wort"},
        {kNoSpace, "1", WordMode::Edit, WordVerdict::Refuse, 3, " " + kNoSpace, "wort"},
        {" " + kNoSpace + " ", "1", WordMode::New, WordVerdict::Refuse, 3, " " + kNoSpace, "wort"},
        {"a" + kNoSpace + "b" + kNoSpace, "1", WordMode::Edit, WordVerdict::Refuse, 4, " " + kNoSpace, "wort"},
        {"a" + kNoSpace + "b", "1", WordMode::Edit, WordVerdict::Refuse, 5, " " + kNoSpace, "wort"},
        {"lo", "0", WordMode::Edit, WordVerdict::Refuse, 6, "", "mehrfach"},
        {"lo", "", WordMode::New, WordVerdict::Refuse, 6, "", "mehrfach"},
        {kLineBreak, "1", WordMode::Edit, WordVerdict::Accept, 0, "", ""},
        {kLineBreak + "x", "1", WordMode::Edit, WordVerdict::Refuse, 8, " " + kLineBreak, "wort"},
        {kLineBreak, "0", WordMode::Edit, WordVerdict::Refuse, 6, "", "mehrfach"},
        {"lo", "3", WordMode::New, WordVerdict::Accept, 0, "", ""},
    };
    for (const Case& c : cases) {
        const staff::WordCheck check = staff::checkWord(c.word, c.mehrfach, c.mode);
        EXPECT_EQ(check.verdict, c.verdict) << c.word << " / " << c.mehrfach;
        if (c.message == 0) {
            EXPECT_FALSE(check.refusal.has_value()) << c.word;
            continue;
        }
        ASSERT_TRUE(check.refusal.has_value()) << c.word;
        // Every refusal comes from message group 16 and carries the error icon, together with the
        // text to append and the field to focus.
        EXPECT_EQ(check.refusal->message, (MessageId{16, c.message})) << c.word;
        EXPECT_EQ(check.refusal->appendText, c.append) << c.word;
        EXPECT_EQ(check.refusal->focusField, c.focus) << c.word;
        EXPECT_EQ(check.refusal->icon, PromptIcon::Error);
    }
}

TEST(WordDialogRules, SyllableButtonAppendsTheNoSpaceMarkOnce) {
    // The mark is added whenever the word does not already end with it, even to an empty word.
    EXPECT_EQ(staff::appendNoSpaceMark("").word, kNoSpace);
    EXPECT_EQ(staff::appendNoSpaceMark("Hal").word, "Hal" + kNoSpace);
    // A word that already ends with the mark and a lone line break are both returned unchanged,
    // together with refusal 7.
    for (const std::string& word : {"Hal" + kNoSpace, kLineBreak}) {
        const staff::SyllableButton out = staff::appendNoSpaceMark(word);
        EXPECT_EQ(out.word, word);
        ASSERT_TRUE(out.refusal.has_value());
        EXPECT_EQ(out.refusal->message, (MessageId{16, 7}));
        EXPECT_EQ(out.refusal->appendText, " " + kNoSpace);
    }
}

} // namespace
