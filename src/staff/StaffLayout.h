#pragma once
// Where the staff view puts melody notes and syllables: one page of 32 eighths
// on two systems of 16, with a fixed number of slots per kind. Plain C++; the
// window only places (or paints) what is computed here.
#include "lyrics/AssignmentList.h"
#include "song/SongScan.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace versilla::staff {

inline constexpr int kLeftEdge = 60;          ///< x of the first eighth of a system
inline constexpr int kRightEdge = 700;        ///< x where a system ends
inline constexpr int kEighthWidth = 40;       ///< pixels per eighth
inline constexpr int kSystemHeight = 160;     ///< the second system lies this much lower
inline constexpr int kEighthsPerSystem = 16;
inline constexpr int kEighthsPerPage = 32;
inline constexpr int kSlotsPerKind = 64;      ///< lyric, note and sharp slots each
inline constexpr int kLyricTop = 120;         ///< top of a syllable in the first system
inline constexpr int kNoteTop = 7;            ///< top of the play cursor in the first system
/// Top of a note circle (7 pixels high) at staff position 0: its centre lies on
/// the line or space of its pitch (position 64, E above middle C, on the
/// bottom line y = 77; middle C on the first guide line below, y = 85).
inline constexpr int kNoteCircleTop = 10;

/// Draw commands. Any value above kRedrawAbove redraws the current page.
inline constexpr int kToStart = 0;
inline constexpr int kToEnd = 9;
inline constexpr int kSystemForward = 16;
inline constexpr int kSystemBack = -16;
inline constexpr int kPageForward = 64;
inline constexpr int kPageBack = -64;
inline constexpr int kRedrawAbove = 1000000;
inline constexpr int kRedraw = kRedrawAbove + 1;

/// Colours in the stored form: red in the lowest byte, then green, then blue.
inline constexpr std::int64_t kBlack = 0x000000;
inline constexpr std::int64_t kWhite = 0xFFFFFF;
inline constexpr std::int64_t kGreen = 0x008000;   ///< RGB 0, 128, 0: the first sung word
inline constexpr std::int64_t kRed = 0x0000FF;     ///< RGB 255, 0, 0: a word over several notes
inline constexpr std::int64_t kMaroon = 0x000080;  ///< RGB 128, 0, 0: both
inline constexpr std::int64_t kPanelColour = 14087678; ///< RGB 254, 245, 214

/// One placed syllable. `slot` counts from 1 (`s6_lyric1` …).
struct LyricSlot {
    int slot = 0;
    int left = 0;
    int top = 0;
    std::string text;          ///< TEXT (Windows-1252)
    int row = 0;               ///< index of its entry in the row snapshot
    std::int64_t background = kPanelColour;
    std::int64_t textColour = kBlack;
    std::string hint;          ///< TEXT, CR, ZEIT " ms", CR, STRZEIT, CR, MEHRFACH " Note(n)"
    /// A line-break row placed in the same system right after the row before
    /// it: the slot of that row, whose label it is drawn behind (0: none).
    int follows = 0;
    friend bool operator==(const LyricSlot&, const LyricSlot&) = default;
};

/// One placed note circle or sharp sign. `slot` counts from 1.
struct ShapeSlot {
    int slot = 0;
    int left = 0;
    int top = 0;
    int note = -1;  ///< index of the melody note it shows (-1: not known)
    friend bool operator==(const ShapeSlot&, const ShapeSlot&) = default;
};

/// What the view keeps between drawings.
struct ViewState {
    int firstEighth = 1;   ///< eighth at the left end of the first system (1-based)
    int usedLyrics = kSlotsPerKind; ///< slots placed by the last drawing, per kind
    int usedNotes = kSlotsPerKind;
    int usedSharps = kSlotsPerKind;
    int octaveShift = 0;   ///< +1, 0 or -1
    int cursorPage = 1;    ///< page the play cursor is on
};

/// A fresh song: first eighth 1, every slot counted as used (so the next
/// drawing hides them all), no octave shift, cursor on page 1.
inline ViewState freshView() { return ViewState{}; }

/// What a drawing reads.
struct StaffInput {
    const song::MelodyNoteList* notes = nullptr;
    const lyrics::RowSnapshot* rows = nullptr;
    int ticksPerEighth = 0;   ///< below 1 is taken as 1
    int eighthCount = 0;      ///< the song's eighths
    bool playing = false;
    int startTick = 0;        ///< play start (used while playing)
    bool themeMode = false;   ///< notes 3 pixels further left
    std::int64_t panelColour = kPanelColour;
};

/// The result of one drawing.
struct PageLayout {
    /// False when the command changed nothing: an unknown command, or while
    /// playing a page that ends before the start tick (then only `hide*` apply).
    bool placed = false;
    bool paging = false;                ///< a paging command (not a redraw)
    std::optional<bool> backEnabled;    ///< set when the buttons change state
    std::optional<bool> forwardEnabled;
    int achtel1 = 1;                    ///< `s6_achtel1`: first eighth
    int achtel2 = 17;                   ///< `s6_achtel2`: first eighth + 16
    std::vector<LyricSlot> lyrics;
    std::vector<ShapeSlot> notes;
    std::vector<ShapeSlot> sharps;
    /// Slots numbered from the new count + 1 up to these are hidden and moved to 0,0.
    int hideLyricsUpTo = 0;
    int hideNotesUpTo = 0;
    int hideSharpsUpTo = 0;
};

/// x of tick `t` in a system starting at tick `systemStart`: 60 + (t - start)
/// × 40 / ticks per eighth, truncated toward zero. Never fails (ticks per
/// eighth below 1 count as 1).
int xOfTick(std::int32_t t, std::int32_t systemStart, int ticksPerEighth);

/// The last first eighth that paging forward reaches: eighth count − 31, at least 1.
int lastFirstEighth(int eighthCount);

/// Runs the draw command `command` on `view` (0 start, 9 end, ±16 a system,
/// ±64 a page, above 1,000,000 the same page again): moves the first eighth
/// (clamped to 1 … lastFirstEighth while not playing), then places the
/// syllables of the snapshot and the melody notes of the page, at most 64 of
/// each kind, and counts them into `view`. An unknown command changes nothing.
/// Never fails.
PageLayout draw(ViewState& view, int command, const StaffInput& input);

/// The octave shift: every note's pitch += `semitones`, its staff position and
/// sharp looked up again (pitches outside 48 to 91: position 0, no sharp).
void shiftOctave(song::MelodyNoteList& notes, int semitones);

/// The index of an `s6_oktave` item ("+1", " 0", "-1") as a shift.
int octaveOfItem(int itemIndex);

/// What a play cursor update asks of the window.
struct CursorStep {
    bool pageForward = false;  ///< draw with kPageForward (the view's cursor page already advanced)
    bool move = false;         ///< the cursor goes to left, top
    int left = kLeftEdge;
    int top = kNoteTop;
};

/// The cursor update for the event at tick `t`: the cursor page advances by at
/// most one page when it lies behind t's page; with `soundOn` the cursor goes
/// to top 7 + 160 × system, left 60 + (t's offset in its system) × 40 / ticks
/// per eighth. Never fails.
CursorStep cursorUpdate(ViewState& view, std::int32_t t, int ticksPerEighth, bool soundOn);

} // namespace versilla::staff
