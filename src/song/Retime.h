#pragma once
// Correcting the times of syllables that already have rows: re-timing by taps
// (each tap gives one syllable its time and carries the change on to every
// later row) and snapping a time to the start of a melody note. Plain C++, so
// the editor and versilla-cli share it.
#include "core/Prompter.h"
#include "lyrics/AssignmentList.h"
#include "song/SongScan.h"
#include "song/TempoList.h"

#include <cstdint>
#include <limits>
#include <optional>
#include <string>
#include <vector>

namespace versilla::song {

/// The default snapping tolerance of the editor, in ms.
inline constexpr std::int32_t kDefaultSnapToleranceMs = 120;

/// The melody note whose start lies nearest to `ms` and no more than
/// `toleranceMs` away from it (the earlier one on a tie), among the notes
/// whose tick is after `afterTick`. None when no note qualifies or the
/// tolerance is below 1. Never fails.
std::optional<std::size_t> snapNote(const MelodyNoteList& notes, const TempoList& tempo, std::int32_t ms,
                                    std::int32_t toleranceMs,
                                    std::int32_t afterTick = std::numeric_limits<std::int32_t>::min());

/// Where a time lands: on a note's tick when one lies within the tolerance,
/// otherwise at the time itself.
struct SnappedTime {
    std::int32_t ms = 0;
    std::int32_t tick = 0;
    std::optional<std::size_t> note; ///< the note it snapped to
};
/// `ms` snapped as snapNote() finds (with `toleranceMs` below 1: never).
SnappedTime snapTime(const MelodyNoteList& notes, const TempoList& tempo, std::int32_t ms,
                     std::int32_t toleranceMs,
                     std::int32_t afterTick = std::numeric_limits<std::int32_t>::min());
/// A tick snapped the same way (a dragged or newly placed syllable).
SnappedTime snapTick(const MelodyNoteList& notes, const TempoList& tempo, std::int32_t tick,
                     std::int32_t toleranceMs);

/// The syllable rows of `rows` (every row but the line-break rows "¶"), as
/// list positions in order.
std::vector<int> syllablePositions(const std::vector<lyrics::Row>& rows);

/// What one re-timing tap did.
struct RetimeTap {
    enum class Kind {
        Retimed, ///< the syllable got the tap's time
        PastEnd, ///< no syllable row left: the caller appends as a plain tap does
        Refused, ///< `refusal` says why; nothing was written
    };
    Kind kind = Kind::Retimed;
    std::optional<Refusal> refusal;
    int syllable = 0;      ///< 0-based index of the syllable (line breaks not counted)
    int position = -1;     ///< its list position afterwards
    std::int32_t ms = 0;   ///< its new time
    std::int32_t tick = 0; ///< its new tick
    bool snapped = false;  ///< the time was moved onto a melody note
    int moved = 0;         ///< later rows whose time the carried offset changed
};

/// A run of re-timing taps over syllables that already have rows. Each tap
/// gives the next syllable's row, and its line-break row when one follows it,
/// the tap time; every later row moves by the offset this tap moved the
/// syllable (so a drift found at one syllable is corrected for the rest of the
/// song). A tap earlier than the row before the syllable would break the
/// order of the rows and is refused (MessageId{21, 1}); a row that would move
/// to or past the song's end is refused with MessageId{1, 47}. Refused taps
/// write nothing and do not advance the run.
class RetimeRun {
public:
    /// A run starting at syllable `firstSyllable` (0-based, line breaks not counted).
    explicit RetimeRun(int firstSyllable = 0) : m_next(firstSyllable < 0 ? 0 : firstSyllable) {}

    /// The syllable the next tap re-times.
    int nextSyllable() const { return m_next; }
    /// Taps re-timed so far.
    int retimed() const { return m_retimed; }

    /// One tap at `tapMs`. With `notes` and `toleranceMs` above 0 the time
    /// snaps to a melody note after the row before the syllable. Rows are
    /// written with the bulk-update mark (the ticks stay exact) and STRZEIT
    /// becomes the new time text; the syllable's row is current afterwards.
    /// A list in edit state is refused with MessageId{1, 90}.
    RetimeTap tap(lyrics::AssignmentList& list, const TempoList& tempo, std::int32_t tapMs,
                  const MelodyNoteList* notes = nullptr, std::int32_t toleranceMs = 0);

private:
    int m_next = 0;
    int m_retimed = 0;
};

} // namespace versilla::song
