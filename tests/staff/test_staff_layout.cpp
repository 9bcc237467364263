// Paging, slot placement, colours, octave shift and the play cursor of the staff view.
#include "staff/StaffLayout.h"

#include <gtest/gtest.h>

#include <optional>
#include <vector>

namespace {

using namespace versilla;
using staff::PageLayout;
using staff::ViewState;

constexpr int kTpe = 240; // ticks per eighth of a song with 480 ticks per quarter

lyrics::TLyrics row(std::int32_t tick, std::string text, std::int32_t start = 0, std::int32_t mehrfach = 1) {
    lyrics::TLyrics r;
    r.gesticks = tick;
    r.zeit = tick;
    r.strzeit = "0:00:00.000";
    r.text = std::move(text);
    r.start = start;
    r.mehrfach = mehrfach;
    return r;
}

song::MelodyNote note(std::int32_t tick, std::int32_t pitch) {
    const song::StaffPitch p = song::pitchOf(pitch);
    return song::MelodyNote{tick, pitch, p.position, p.sharp};
}

struct Page {
    song::MelodyNoteList notes;
    lyrics::RowSnapshot rows;
    staff::StaffInput input(int eighthCount, bool playing = false) const {
        staff::StaffInput in;
        in.notes = &notes;
        in.rows = &rows;
        in.ticksPerEighth = kTpe;
        in.eighthCount = eighthCount;
        in.playing = playing;
        return in;
    }
};

TEST(StaffPaging, FirstEighthAndButtonsFollowTheCommands) {
    struct Case {
        int eighthCount;
        int first;
        int command;
        int expectedFirst;
        std::optional<bool> back;
        std::optional<bool> forward;
    };
    const std::vector<Case> cases = {
        // A song of 20 eighths never leaves its first page.
        {20, 1, staff::kToEnd, 1, true, false},
        {20, 1, staff::kSystemForward, 1, true, false},
        {20, 1, staff::kPageForward, 1, true, false},
        // 100 eighths: the last first eighth is 69.
        {100, 40, staff::kToStart, 1, false, true},
        {100, 1, staff::kToEnd, 69, true, false},
        {100, 1, staff::kPageForward, 33, true, true},
        {100, 33, staff::kSystemForward, 49, true, true},
        {100, 49, staff::kSystemForward, 65, true, true},
        {100, 65, staff::kSystemForward, 69, true, false},
        {100, 53, staff::kSystemBack, 37, true, true},
        {100, 17, staff::kSystemBack, 1, false, true},
        {100, 20, staff::kPageBack, 1, false, true},
        // A redraw keeps the page and leaves the buttons alone.
        {100, 33, staff::kRedraw, 33, std::nullopt, std::nullopt},
    };
    Page page;
    for (const Case& c : cases) {
        ViewState view;
        view.firstEighth = c.first;
        const PageLayout out = staff::draw(view, c.command, page.input(c.eighthCount));
        EXPECT_EQ(view.firstEighth, c.expectedFirst) << c.eighthCount << " " << c.first << " " << c.command;
        EXPECT_EQ(out.backEnabled, c.back) << c.first << " " << c.command;
        EXPECT_EQ(out.forwardEnabled, c.forward) << c.first << " " << c.command;
        EXPECT_EQ(out.achtel1, c.expectedFirst);
        EXPECT_EQ(out.achtel2, c.expectedFirst + 16);
    }
}

TEST(StaffPaging, WhilePlayingForwardIsNotClampedAndButtonsStay) {
    Page page;
    ViewState view;
    view.firstEighth = 65;
    const PageLayout out = staff::draw(view, staff::kPageForward, page.input(100, true));
    EXPECT_EQ(view.firstEighth, 97);
    EXPECT_FALSE(out.backEnabled.has_value());
    EXPECT_FALSE(out.forwardEnabled.has_value());
}

TEST(StaffPaging, AnUnknownCommandChangesNothing) {
    Page page;
    page.rows = {row(10, "a")};
    ViewState view;
    staff::draw(view, staff::kToStart, page.input(100));
    ASSERT_EQ(view.usedLyrics, 1);
    const PageLayout out = staff::draw(view, 5, page.input(100));
    EXPECT_FALSE(out.placed);
    EXPECT_EQ(view.usedLyrics, 1); // the placed syllable is still counted, so the next drawing hides it
    EXPECT_EQ(out.hideLyricsUpTo, 0);
}

TEST(StaffPlacement, SyllablesAndNotesSitWhereTheirTicksAre) {
    Page page;
    const int system = 16 * kTpe;
    page.rows = {row(0, "first"), row(system - 1, "last"), row(system, "second"), row(system + 100, "more"),
                 row(2 * system, "next page")};
    page.notes = {note(0, 60), note(system - 1, 61), note(system + 100, 91), note(2 * system, 60)};
    ViewState view;
    PageLayout out = staff::draw(view, staff::kToStart, page.input(100));
    ASSERT_TRUE(out.placed);
    ASSERT_EQ(out.lyrics.size(), 4u);
    // (left, top, slot, row index)
    EXPECT_EQ(out.lyrics[0].left, 60);
    EXPECT_EQ(out.lyrics[0].top, 120);
    EXPECT_EQ(out.lyrics[1].left, 60 + 15 * 40 + 39); // 15 eighths and 239/240 of one
    EXPECT_EQ(out.lyrics[1].top, 120);
    EXPECT_EQ(out.lyrics[2].left, 60);
    EXPECT_EQ(out.lyrics[2].top, 280);
    EXPECT_EQ(out.lyrics[3].left, 60 + 100 * 40 / kTpe);
    EXPECT_EQ(out.lyrics[3].slot, 4);
    EXPECT_EQ(out.lyrics[3].row, 3);
    EXPECT_EQ(out.lyrics[3].text, "more");

    ASSERT_EQ(out.notes.size(), 3u);
    EXPECT_EQ(out.notes[0], (staff::ShapeSlot{1, 60, 72 + 10, 0}));
    EXPECT_EQ(out.notes[1], (staff::ShapeSlot{2, 699, 72 + 10, 1}));
    EXPECT_EQ(out.notes[2], (staff::ShapeSlot{3, 76, 0 + 10 + 160, 2}));
    // Note 61 is C sharp: its sign sits 9 left and 3 up of the note.
    ASSERT_EQ(out.sharps.size(), 1u);
    EXPECT_EQ(out.sharps[0], (staff::ShapeSlot{1, 690, 79, 1}));

    // Theme mode: every note 3 pixels further left.
    staff::StaffInput themed = page.input(100);
    themed.themeMode = true;
    out = staff::draw(view, staff::kRedraw, themed);
    EXPECT_EQ(out.notes[0].left, 57);
    EXPECT_EQ(out.sharps[0].left, 687);

    // The next page starts with the row at tick 2 systems.
    out = staff::draw(view, staff::kPageForward, page.input(100));
    ASSERT_EQ(out.lyrics.size(), 1u);
    EXPECT_EQ(out.lyrics[0].text, "next page");
    EXPECT_EQ(out.lyrics[0].row, 4);
    EXPECT_EQ(out.hideLyricsUpTo, 4); // slots 2..4 of the previous page are hidden
    EXPECT_EQ(out.hideNotesUpTo, 3);
    EXPECT_EQ(out.hideSharpsUpTo, 1);
}

TEST(StaffPlacement, ASongWithoutWholeEighthsStillPlaces) {
    // A division of 1 gives 0 ticks per eighth; the staff counts one tick per eighth then.
    EXPECT_EQ(staff::xOfTick(5, 0, 0), 60 + 5 * 40);
    Page page;
    page.rows = {row(3, "a")};
    staff::StaffInput in = page.input(10);
    in.ticksPerEighth = 0;
    ViewState view;
    const PageLayout out = staff::draw(view, staff::kToStart, in);
    ASSERT_EQ(out.lyrics.size(), 1u);
    EXPECT_EQ(out.lyrics[0].left, 180);
    const staff::CursorStep step = staff::cursorUpdate(view, 20, 0, true);
    EXPECT_EQ(step.top, 167);
    EXPECT_EQ(step.left, 60 + 4 * 40);
}

TEST(StaffPlacement, APageShowsAtMost64OfEachKind) {
    Page page;
    for (int i = 0; i < 70; ++i) {
        page.rows.push_back(row(i * 50, "s" + std::to_string(i)));
        page.notes.push_back(note(i * 50, 61));
    }
    page.rows.push_back(row(16 * kTpe + 10, "second system"));
    ViewState view;
    PageLayout out = staff::draw(view, staff::kToStart, page.input(100));
    EXPECT_EQ(out.lyrics.size(), 64u);
    EXPECT_EQ(out.lyrics.back().text, "s63");
    EXPECT_EQ(out.notes.size(), 64u);
    EXPECT_EQ(out.sharps.size(), 64u);
    EXPECT_EQ(view.usedLyrics, 64);
    // Rows the first system could not take are not drawn in the second either.
    for (const staff::LyricSlot& slot : out.lyrics) EXPECT_EQ(slot.top, 120);
}

TEST(StaffPlacement, ColoursAndHintFollowStartAndNoteCount) {
    struct Case {
        std::int32_t start, mehrfach;
        std::int64_t background, text;
    };
    const std::vector<Case> cases = {
        {0, 1, staff::kPanelColour, staff::kBlack},
        {1, 1, staff::kGreen, staff::kWhite},
        {0, 2, staff::kRed, staff::kWhite},
        {1, 3, staff::kMaroon, staff::kWhite},
    };
    for (const Case& c : cases) {
        Page page;
        page.rows = {row(10, "Wort", c.start, c.mehrfach)};
        page.rows[0].zeit = 1234;
        page.rows[0].strzeit = "0:00:01.234";
        ViewState view;
        const PageLayout out = staff::draw(view, staff::kToStart, page.input(100));
        ASSERT_EQ(out.lyrics.size(), 1u);
        EXPECT_EQ(out.lyrics[0].background, c.background) << c.start << "/" << c.mehrfach;
        EXPECT_EQ(out.lyrics[0].textColour, c.text) << c.start << "/" << c.mehrfach;
        EXPECT_EQ(out.lyrics[0].hint,
                  "Wort\r1234 ms\r0:00:01.234\r" + std::to_string(c.mehrfach) + " Note(n)");
    }
}

TEST(StaffPlacement, WhilePlayingPagesBeforeTheStartAreNotDrawn) {
    Page page;
    const int pageTicks = 32 * kTpe;
    for (int p = 0; p < 6; ++p) page.rows.push_back(row(p * pageTicks + 10, "p" + std::to_string(p + 1)));
    staff::StaffInput in = page.input(6 * 32, true);
    in.startTick = 4 * pageTicks + 5; // on page 5
    ViewState view;
    PageLayout out = staff::draw(view, staff::kToStart, in);
    EXPECT_FALSE(out.placed);
    EXPECT_EQ(out.hideLyricsUpTo, 64); // whatever was shown goes
    for (int p = 2; p <= 4; ++p) {
        out = staff::draw(view, staff::kPageForward, in);
        EXPECT_FALSE(out.placed) << p;
    }
    out = staff::draw(view, staff::kPageForward, in);
    ASSERT_TRUE(out.placed);
    ASSERT_EQ(out.lyrics.size(), 1u);
    EXPECT_EQ(out.lyrics[0].text, "p5");
}

TEST(StaffOctave, ShiftsAreRelativeAndLeaveTheTableAtItsEdges) {
    song::MelodyNoteList built = {note(0, 60), note(10, 80), note(20, 49)};
    song::MelodyNoteList notes = built;
    staff::shiftOctave(notes, 12 * (1 - 0));   // " 0" to "+1"
    staff::shiftOctave(notes, 12 * (-1 - 1));  // "+1" to "-1": one step of -24
    EXPECT_EQ(notes[0].note, 48);
    EXPECT_EQ(notes[0].position, 104);
    EXPECT_EQ(notes[2].note, 37); // below the table: offset 0, no sharp
    EXPECT_EQ(notes[2].position, 0);
    EXPECT_FALSE(notes[2].sharp);
    staff::shiftOctave(notes, 12 * (0 - -1));  // back to " 0"
    EXPECT_EQ(notes, built);

    notes = built;
    staff::shiftOctave(notes, 12);
    EXPECT_EQ(notes[1].note, 92); // above 91
    EXPECT_EQ(notes[1].position, 0);
    EXPECT_FALSE(notes[1].sharp);
    EXPECT_EQ(staff::octaveOfItem(0), 1);
    EXPECT_EQ(staff::octaveOfItem(1), 0);
    EXPECT_EQ(staff::octaveOfItem(2), -1);
}

TEST(StaffCursor, PagesOneAtATimeAndFollowsTheTick) {
    ViewState view;
    const int pageTicks = 32 * kTpe;
    // An event on page 3 while the cursor is on page 1: one page per update.
    staff::CursorStep step = staff::cursorUpdate(view, 2 * pageTicks + 16 * kTpe + 120, kTpe, true);
    EXPECT_TRUE(step.pageForward);
    EXPECT_EQ(view.cursorPage, 2);
    EXPECT_TRUE(step.move);
    EXPECT_EQ(step.top, 167);
    EXPECT_EQ(step.left, 80);
    step = staff::cursorUpdate(view, 2 * pageTicks + 16 * kTpe + 120, kTpe, true);
    EXPECT_TRUE(step.pageForward);
    EXPECT_EQ(view.cursorPage, 3);
    step = staff::cursorUpdate(view, 2 * pageTicks + 15 * kTpe + 239, kTpe, true);
    EXPECT_FALSE(step.pageForward);
    EXPECT_EQ(step.top, 7);
    EXPECT_EQ(step.left, 60 + 15 * 40 + 39);
    // During the catch-up the cursor does not move.
    step = staff::cursorUpdate(view, 10, kTpe, false);
    EXPECT_FALSE(step.move);
}

} // namespace

namespace {

// A note circle is 7 pixels high: its centre is its top + 3.
TEST(StaffNotes, EachNoteIsCentredOnItsLineOrSpace) {
    struct Case {
        int pitch;
        int centreY; // first system
        const char* where;
    };
    const std::vector<Case> cases = {
        {64, 77, "E4 on the bottom line"},
        {60, 85, "middle C on the first guide line below"},
        {62, 81, "D4 just under the bottom line"},
        {65, 73, "F4 in the first space"},
        {67, 69, "G4 on the second line"},
        {71, 61, "B4 on the middle line"},
        {77, 45, "F5 on the top line"},
        {79, 41, "G5 above the top line"},
        {81, 37, "A5 on the first guide line above"},
        {61, 85, "C sharp 4 on the C line"},
    };
    for (const Case& c : cases) {
        Page page;
        page.notes = {note(0, c.pitch), note(16 * kTpe, c.pitch)};
        ViewState view;
        const PageLayout out = staff::draw(view, staff::kToStart, page.input(100));
        ASSERT_EQ(out.notes.size(), 2u) << c.where;
        EXPECT_EQ(out.notes[0].top + 3, c.centreY) << c.where;
        EXPECT_EQ(out.notes[1].top + 3, c.centreY + 160) << c.where << " (second system)";
    }
}

TEST(StaffLineBreaks, ALineBreakFollowsItsSyllableInTheSameSystemOnly) {
    Page page;
    const int system = 16 * kTpe;
    page.rows = {row(0, "Hal\xA4"), row(100, "lo"), row(100, "\xB6"), row(system - 1, "end"),
                 row(system, "\xB6"), row(system + 50, "\xB6")};
    ViewState view;
    const PageLayout out = staff::draw(view, staff::kToStart, page.input(100));
    ASSERT_EQ(out.lyrics.size(), 6u);
    // Its own x stays the x of its tick (the hit arithmetic is unchanged).
    EXPECT_EQ(out.lyrics[2].left, out.lyrics[1].left);
    EXPECT_EQ(out.lyrics[2].follows, out.lyrics[1].slot);
    EXPECT_EQ(out.lyrics[0].follows, 0);
    EXPECT_EQ(out.lyrics[1].follows, 0);
    // The row before it ended the first system: nothing to stand behind.
    EXPECT_EQ(out.lyrics[4].follows, 0);
    // A line break after a line break does not count as its syllable's.
    EXPECT_EQ(out.lyrics[5].follows, 0);
}

} // namespace
