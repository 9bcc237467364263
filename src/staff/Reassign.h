#pragma once
// `s6_auto`: lays the syllables of the row snapshot onto the melody notes again
// after they were edited on the staff, each syllable taking MEHRFACH notes.
#include "core/Prompter.h"

#include <functional>
#include <optional>

namespace versilla::song {
class Workspace;
}

namespace versilla::staff {

/// Hooks into the window around the pass. Each may be empty.
struct ReassignHooks {
    /// After the questions, before the list is emptied: the information window
    /// with " 5text7" and the hourglass.
    std::function<void()> busy;
    /// After the list is rebuilt, before the new snapshot: the window ends a
    /// stopped manual assignment.
    std::function<void()> rebuilt;
    /// After the new snapshot and melody notes: the window draws the staff
    /// from its start.
    std::function<void()> redraw;
    /// Closes the information window; called after busy() on every path,
    /// before the closing message.
    std::function<void()> idle;
};

enum class ReassignOutcome {
    Done,     ///< the list was rebuilt; 1/86 was shown
    Stopped,  ///< 1/83 shown, or No to 1/84: nothing changed
    Refused,  ///< a row was refused: its message was shown and the list, the
              ///< melody notes and the snapshot are as they were before the pass
};

struct ReassignResult {
    ReassignOutcome outcome = ReassignOutcome::Stopped;
    int notesWithoutSyllable = 0;
    std::optional<Refusal> refusal;
};

/// The reassignment on `workspace` with its "MELODIE" and "GLEICH": no note-on
/// of the melody channel in any track: 1/83 with the channels that have notes.
/// No START = 1 row: asks 1/84 (No stops). Then the list is emptied; the rows
/// before the start row come back with their own times; from the start row on,
/// each taken melody note (velocity above 0; one at the previous note's tick
/// only with "GLEICH") starts the next entry, which spans MEHRFACH notes, and
/// the line-break rows right after it share the note's time; the melody note
/// list becomes the notes taken, shifted by `octaveSemitones`; the snapshot is
/// taken again (mode 2) and the staff-refresh mark cleared; 1/86 reports the
/// notes left without a syllable. Every row goes through the ordinary save.
/// A refused row ends the pass with the list put back as it was (all or
/// nothing) and its message shown.
ReassignResult reassign(song::Workspace& workspace, Prompter& prompter, int octaveSemitones,
                        const ReassignHooks& hooks = {});

} // namespace versilla::staff
