#pragma once
#include "staff/StaffEditing.h"
#include "staff/StaffLayout.h"

#include <QFrame>
#include <QWidget>

#include <array>
#include <cstdint>
#include <optional>

class QCheckBox;
class QComboBox;
class QLabel;
class QPushButton;
class QTimer;

namespace versilla::song {
class Workspace;
}

namespace versilla::app {

class TForm1;

/// A filled circle of 7 x 7 pixels: one melody note on the staff.
class NoteShape : public QWidget {
    Q_OBJECT
public:
    explicit NoteShape(QWidget* parent);
    void setFill(const QColor& colour);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QColor m_fill;
};

/// The staff panel: draws the two fixed five-line systems with their guide
/// lines and eighth rulers; notes and syllables are child controls on top.
class StaffPanel : public QFrame {
    Q_OBJECT
public:
    /// Where the staff lines start, left of the first bar line, for the clef.
    static constexpr int kClefLeft = 30;

    explicit StaffPanel(QWidget* parent);

protected:
    void paintEvent(QPaintEvent* event) override;
};

/// Tab 5: the staff view `s6_panel` with paging and octave controls and the
/// 192 slot controls (lyrics, notes, sharps) placed from the staff layout, the
/// mouse editing of the syllables and the reassignment `s6_auto`.
class StaffTab : public QWidget {
    Q_OBJECT
public:
    explicit StaffTab(QWidget* parent);

    /// Creates the hidden slot controls `s6_lyric1..64`, `s6_note1..64` and
    /// `s6_vorz1..64` on `s6_panel`; a second call does nothing.
    void createSlots();
    /// Frees the slot controls again.
    void freeSlots();
    bool hasSlots() const { return m_lyrics[0] != nullptr; }

    /// The song the staff shows (null: none); set once by the window.
    void setWorkspace(song::Workspace* workspace) { m_workspace = workspace; }

    /// The view state: first eighth, used slots, octave shift, cursor page.
    staff::ViewState& view() { return m_view; }
    /// What the last drawing placed.
    const staff::PageLayout& layout() const { return m_layout; }

    /// A song was opened: first eighth 1, every slot counted as used, octave
    /// shift 0 with `s6_oktave` on " 0" (the melody notes are not touched).
    void resetView();
    /// The draw command: 0 start, 9 end, ±16 a system, ±64 a page, above
    /// 1,000,000 the current page again. Places the slots, the eighth numbers
    /// and the paging buttons' states.
    void draw(int command);
    /// Shifts the workspace's melody notes by the current octave shift (after
    /// the automatic assignment rebuilt them unshifted).
    void applyOctaveShiftToMelody();
    /// The play cursor update for the latest event at `playTick` (called by the
    /// playback display update while tab 5 is shown): the cursor page advances
    /// by at most one page (drawing it), and with `soundOn` the red cursor goes
    /// to the tick's place; `s1_stopp` is enabled.
    void playCursorUpdate(int playTick, bool soundOn = true);
    /// Playback starts on tab 5 from `startTick`: every slot counts as used,
    /// the cursor is on page 1, and with a start after tick 0 every slot is
    /// hidden at once.
    void playbackStarting(int startTick);

    /// `s6_oktave` changed to item `index` (only while tab 5 is shown).
    void s6_oktaveChange(int index);
    /// `s6_auto`: lays the syllables onto the melody notes again.
    void s6_autoClick();
    /// The tab became the active page: with `refresh` the snapshot is taken
    /// again and the staff drawn from the start.
    void enterTab(bool refresh);
    /// Takes the row snapshot the staff draws: exactly the rows of the list.
    void takeSnapshot();

    QLabel* lyricLabel(int slot) const { return m_lyrics[static_cast<std::size_t>(slot - 1)]; }
    QWidget* noteShape(int slot) const;
    /// The note slot marked as the target of the drag under way (0: none).
    int highlightedNote() const { return m_highlightedNote; }
    QLabel* sharpLabel(int slot) const { return m_sharps[static_cast<std::size_t>(slot - 1)]; }

    StaffPanel* s6_panel;
    QLabel* s6_achtel1;
    QLabel* s6_achtel2;
    QFrame* s6_taktzeiger;
    QPushButton* s6_abAnfang;
    QPushButton* s6_seiterueck;
    QPushButton* s6_zeilerueck;
    QComboBox* s6_oktave;
    QPushButton* s6_zeilevor;
    QPushButton* s6_seitevor;
    QPushButton* s6_zumEnde;
    QPushButton* s6_auto;
    QLabel* s6_hilfetext;
    /// Dragged and new syllables snap to melody notes (kept as "EINRASTEN", like `s5_einrasten`).
    QCheckBox* s6_einrasten;
    /// The paging auto-repeat: 500 ms to the first repeat, then every 100 ms.
    QTimer* Timer1;

    std::array<QLabel*, 64> m_lyrics{};
    std::array<NoteShape*, 64> m_notes{};
    std::array<QLabel*, 64> m_sharps{};

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    TForm1* host() const;
    bool playing() const;
    staff::StaffInput input() const;
    void place(const staff::PageLayout& layout);
    void pagingPressed(int command);
    void pagingReleased();
    void Timer1Timer();
    int slotOf(QObject* label) const;

    // Mouse editing (StaffTabEditing.cpp).
    bool lyricMouse(QLabel* label, QEvent* event);
    bool panelMouse(QEvent* event);
    void dropLabel(QLabel* label, Qt::KeyboardModifiers modifiers = Qt::NoModifier);
    void editSyllable(QLabel* label);
    void newSyllable(int x, int y, Qt::KeyboardModifiers modifiers = Qt::NoModifier);
    /// Whether a drag or a new syllable with `modifiers` snaps (the check box
    /// ticked and Shift not held).
    bool snapping(Qt::KeyboardModifiers modifiers) const;
    /// The melody note a syllable at `tick` would snap to; none when it does not snap.
    std::optional<std::size_t> snapTarget(std::int32_t tick, Qt::KeyboardModifiers modifiers) const;
    /// Marks the note slot showing melody note `note` (none: no mark).
    void highlightNote(std::optional<std::size_t> note);
    void takeAsStartTime(QLabel* label);

    song::Workspace* m_workspace = nullptr;
    staff::ViewState m_view;
    staff::PageLayout m_layout;
    int m_stepCommand = 0;
    int m_highlightedNote = 0; ///< note slot marked as the drag's target (0: none)
    bool m_repeated = false;

    struct Drag {
        bool active = false;
        QLabel* label = nullptr;
        int row = -1;
        staff::DragStart start;
        QString hint;
    } m_drag;
};

} // namespace versilla::app
