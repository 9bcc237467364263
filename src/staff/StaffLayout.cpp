/*
 * Turns the row snapshot and the melody notes into label and shape positions for a two-system
 * staff page, and tracks paging and the playback cursor. draw first applies a paging command to
 * the view's first eighth. It then walks rows and notes in tick order across both systems,
 * numbering slots from 1 and passing on how many slots of the previous page to hide. cursorUpdate
 * advances the cursor page and places the cursor from a tick, and xOfTick is the shared
 * tick-to-pixel mapping. shiftOctave re-derives staff pitch after a transpose.
 */
#include "staff/StaffLayout.h"

#include <algorithm>

namespace versilla::staff {

namespace {

// At least 1, so the tick-to-pixel divisions never divide by zero.
int perEighth(int ticksPerEighth) { return std::max(1, ticksPerEighth); }

// Carriage returns separate the hint lines: text, time in ms, time text and note count.
std::string hintOf(const lyrics::TLyrics& entry) {
    return entry.text + "\r" + std::to_string(entry.zeit) + " ms\r" + entry.strzeit + "\r" +
           std::to_string(entry.mehrfach) + " Note(n)";
}

// MEHRFACH above 1 overrides the START colours: maroon for a start row, red otherwise. A start row
// alone is green on white text; any other row takes the panel colour.
void colour(LyricSlot& slot, const lyrics::TLyrics& entry, std::int64_t panel) {
    slot.background = panel;
    slot.textColour = kBlack;
    if (entry.start == 1) {
        slot.background = kGreen;
        slot.textColour = kWhite;
    }
    if (entry.mehrfach > 1) {
        slot.background = entry.start == 1 ? kMaroon : kRed;
        slot.textColour = kWhite;
    }
}

} // namespace

// 60 ticks after the system start at 120 ticks per eighth gives kLeftEdge + 60 × kEighthWidth /
// 120, half an eighth to the right; the 64-bit offset avoids overflow.
int xOfTick(std::int32_t t, std::int32_t systemStart, int ticksPerEighth) {
    const std::int64_t offset = static_cast<std::int64_t>(t) - systemStart;
    return kLeftEdge + static_cast<int>(offset * kEighthWidth / perEighth(ticksPerEighth));
}

// The highest first eighth that still fills a page, and at least 1 when the song is shorter than a
// page.
int lastFirstEighth(int eighthCount) { return std::max(1, eighthCount - (kEighthsPerPage - 1)); }

PageLayout draw(ViewState& view, int command, const StaffInput& input) {
    PageLayout out;
    const ViewState before = view;
    // Commands above kRedrawAbove redraw the current page without paging and leave the buttons
    // alone.
    const bool redraw = command > kRedrawAbove;
    if (!redraw) {
        const int last = lastFirstEighth(input.eighthCount);
        bool back = true;
        bool forward = true;
        switch (command) {
        case kToStart:
            view.firstEighth = 1;
            back = false;
            break;
        case kToEnd:
            view.firstEighth = last;
            forward = false;
            break;
        case kSystemForward:
        case kPageForward:
            view.firstEighth += command == kPageForward ? kEighthsPerPage : kEighthsPerSystem;
            // While playing, paging is not clamped to the song's range and the button states are
            // not reported.
            if (!input.playing && view.firstEighth >= last) {
                view.firstEighth = last;
                forward = false;
            }
            break;
        case kSystemBack:
        case kPageBack:
            view.firstEighth -= command == kPageBack ? kEighthsPerPage : kEighthsPerSystem;
            if (!input.playing && view.firstEighth <= 1) {
                view.firstEighth = 1;
                back = false;
            }
            break;
        default:
            // Not a command: the page and its counters stay as they are.
            return out;
        }
        out.paging = true;
        if (!input.playing) {
            out.backEnabled = back;
            out.forwardEnabled = forward;
        }
    }

    // The previous draw's slot counts are handed out so the caller can hide that many slots;
    // counting then restarts at 0.
    out.hideLyricsUpTo = before.usedLyrics;
    out.hideNotesUpTo = before.usedNotes;
    out.hideSharpsUpTo = before.usedSharps;
    view.usedLyrics = 0;
    view.usedNotes = 0;
    view.usedSharps = 0;

    const std::int64_t tpe = perEighth(input.ticksPerEighth);
    const std::int64_t pageStart = (view.firstEighth - 1) * tpe;
    if (input.playing && pageStart + kEighthsPerPage * tpe - 1 < input.startTick)
        return out; // pages before the start are skipped while playing

    out.placed = true;
    out.achtel1 = view.firstEighth;
    out.achtel2 = view.firstEighth + kEighthsPerSystem;

    static const lyrics::RowSnapshot noRows;
    static const song::MelodyNoteList noNotes;
    const lyrics::RowSnapshot& rows = input.rows ? *input.rows : noRows;
    const song::MelodyNoteList& notes = input.notes ? *input.notes : noNotes;
    // `r` and `n` carry over from the first system to the second, so each row and note is examined
    // once; this requires both lists to be sorted by tick.
    std::size_t r = 0;
    std::size_t n = 0;
    for (int k = 0; k < 2; ++k) {
        const std::int64_t start = pageStart + k * kEighthsPerSystem * tpe;
        const std::int64_t last = start + kEighthsPerSystem * tpe - 1;
        const int systemTop = kSystemHeight * k;
        for (; r < rows.size(); ++r) {
            const lyrics::TLyrics& entry = rows[r];
            if (entry.gesticks < start) continue;
            if (entry.gesticks > last) break;
            // Once kSlotsPerKind labels are used, the rest of the page's labels are dropped.
            if (view.usedLyrics >= kSlotsPerKind) break;
            LyricSlot slot;
            slot.slot = ++view.usedLyrics;
            slot.top = kLyricTop + systemTop;
            slot.left = xOfTick(entry.gesticks, static_cast<std::int32_t>(start), static_cast<int>(tpe));
            slot.text = entry.text;
            slot.row = static_cast<int>(r);
            colour(slot, entry, input.panelColour);
            slot.hint = hintOf(entry);
            // A line break stands behind its syllable's label, not on top of it.
            if (entry.text == lyrics::kLineBreakText && r > 0 && !out.lyrics.empty() &&
                out.lyrics.back().row == static_cast<int>(r) - 1 && out.lyrics.back().top == slot.top &&
                rows[r - 1].text != lyrics::kLineBreakText)
                slot.follows = out.lyrics.back().slot;
            out.lyrics.push_back(std::move(slot));
        }
        for (; n < notes.size(); ++n) {
            const song::MelodyNote& note = notes[n];
            if (note.tick < start) continue;
            if (note.tick > last) break;
            if (view.usedNotes >= kSlotsPerKind) break;
            ShapeSlot shape;
            shape.slot = ++view.usedNotes;
            // The top is the note's staff position plus the circle offset and the system's top;
            // themeMode moves the circle 3 pixels left.
            shape.top = note.position + kNoteCircleTop + systemTop;
            shape.note = static_cast<int>(n);
            shape.left = xOfTick(note.tick, static_cast<std::int32_t>(start), static_cast<int>(tpe)) -
                         (input.themeMode ? 3 : 0);
            out.notes.push_back(shape);
            // A sharp sits 9 pixels left of and 3 above its note and has its own slot count; with
            // no free slot, the note is drawn without it.
            if (note.sharp && view.usedSharps < kSlotsPerKind)
                out.sharps.push_back(ShapeSlot{++view.usedSharps, shape.left - 9, shape.top - 3, shape.note});
        }
    }
    return out;
}

// Position and sharp are recomputed from the new note number so the drawing follows the transpose.
void shiftOctave(song::MelodyNoteList& notes, int semitones) {
    for (song::MelodyNote& note : notes) {
        note.note += semitones;
        const song::StaffPitch pitch = song::pitchOf(note.note);
        note.position = pitch.position;
        note.sharp = pitch.sharp;
    }
}

// Item 0 gives 1, item 2 gives -1, and any other item gives 0.
int octaveOfItem(int itemIndex) {
    switch (itemIndex) {
    case 0:
        return 1;
    case 2:
        return -1;
    default:
        return 0;
    }
}

CursorStep cursorUpdate(ViewState& view, std::int32_t t, int ticksPerEighth, bool soundOn) {
    CursorStep step;
    const std::int64_t tpe = perEighth(ticksPerEighth);
    const std::int64_t pageTicks = kEighthsPerPage * tpe;
    const std::int64_t systemTicks = kEighthsPerSystem * tpe;
    // The page is 1-based (t / pageTicks + 1), and the cursor page advances by at most one per
    // call, even when t is several pages ahead.
    if (view.cursorPage < t / pageTicks + 1) {
        ++view.cursorPage;
        step.pageForward = true;
    }
    // Without sound, only the page is tracked and the cursor is not moved.
    if (soundOn) {
        // `r` is the offset within the page; its quotient by systemTicks chooses system 0 or 1,
        // and the remainder gives the left position.
        const std::int64_t r = t % pageTicks;
        const std::int64_t system = r / systemTicks;
        step.move = true;
        step.top = kNoteTop + kSystemHeight * static_cast<int>(system);
        step.left = kLeftEdge + static_cast<int>((r % systemTicks) * kEighthWidth / tpe);
    }
    return step;
}

} // namespace versilla::staff
