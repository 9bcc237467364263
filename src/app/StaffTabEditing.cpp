// Mouse editing on the staff view and the reassignment `s6_auto`: the
// arithmetic and the list changes live in src/staff; here mouse events become
// those calls and their results boxes and a redrawn page.
#include "app/StaffTab.h"

#include "app/AssignmentTab.h"
#include "app/DialogRunner.h"
#include "app/PlayerPanel.h"
#include "app/TForm1.h"
#include "app/ListUndo.h"
#include "app/TForm5.h"
#include "core/Prompter.h"
#include "core/TimeText.h"
#include "song/Retime.h"
#include "song/Workspace.h"
#include "staff/Reassign.h"
#include "staff/StaffEditor.h"

#include <QApplication>
#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPushButton>

namespace versilla::app {

// Events on s6_panel go to panelMouse, and events on a QLabel that slotOf maps to a slot (1 or
// higher) go to lyricMouse. When those return true the event is consumed and the panel or label
// never sees it; otherwise the default handling decides.
bool StaffTab::eventFilter(QObject* watched, QEvent* event) {
    if (watched == s6_panel) return panelMouse(event) || QWidget::eventFilter(watched, event);
    if (auto* label = qobject_cast<QLabel*>(watched); label && slotOf(label) > 0)
        return lyricMouse(label, event) || QWidget::eventFilter(watched, event);
    return QWidget::eventFilter(watched, event);
}

namespace {

// Shift held while dragging or placing never snaps; no other modifier is taken.
bool onlyShiftOrNone(Qt::KeyboardModifiers modifiers) {
    // Only the Shift bit is masked out before the test: Shift alone or no modifier gives true,
    // while Ctrl+Shift leaves Ctrl set and gives false.
    return (modifiers & ~Qt::ShiftModifier) == Qt::NoModifier;
}

} // namespace

// Snapping is read from the host form's state flag rather than from the check box itself; with no
// host form it is off, and holding Shift turns it off for this one gesture.
bool StaffTab::snapping(Qt::KeyboardModifiers modifiers) const {
    const TForm1* form = host();
    return form && const_cast<TForm1*>(form)->state().snap && !(modifiers & Qt::ShiftModifier);
}

// Without a workspace, or while snapping is off, there is no target. Otherwise the tick is matched
// against the melody notes through the tempo list, with the form's tolerance in milliseconds.
std::optional<std::size_t> StaffTab::snapTarget(std::int32_t tick, Qt::KeyboardModifiers modifiers) const {
    if (!m_workspace || !snapping(modifiers)) return std::nullopt;
    const int tolerance = const_cast<TForm1*>(host())->state().snapToleranceMs;
    return song::snapTick(m_workspace->melodyNotes(), m_workspace->tempoList(), tick, tolerance).note;
}

// The note is looked up among the note shapes of the last drawn page. A note not on this page
// leaves slot at 0, which only clears the mark. The early return skips repainting when the marked
// slot is unchanged; the old slot goes back to blue and the new one turns orange.
void StaffTab::highlightNote(std::optional<std::size_t> note) {
    int slot = 0;
    if (note)
        for (const staff::ShapeSlot& shape : m_layout.notes)
            if (shape.note == static_cast<int>(*note)) slot = shape.slot;
    if (slot == m_highlightedNote) return;
    if (m_highlightedNote > 0) m_notes[static_cast<std::size_t>(m_highlightedNote - 1)]->setFill(Qt::blue);
    m_highlightedNote = slot;
    if (slot > 0) m_notes[static_cast<std::size_t>(slot - 1)]->setFill(QColor(255, 128, 0));
}

// Events other than the four mouse kinds pass on untouched. Every mouse event on a slot label is
// consumed, even when nothing is done, so the labels ignore the mouse without a workspace or
// during playback.
bool StaffTab::lyricMouse(QLabel* label, QEvent* event) {
    const QEvent::Type type = event->type();
    if (type != QEvent::MouseButtonPress && type != QEvent::MouseMove && type != QEvent::MouseButtonRelease &&
        type != QEvent::MouseButtonDblClick)
        return false;
    // Nothing on the staff changes while the song plays.
    if (!m_workspace || playing()) return true;
    const auto* mouse = static_cast<QMouseEvent*>(event);
    const QPoint at = mouse->position().toPoint();
    const int slot = slotOf(label);
    // eventFilter already ensured slot ≥ 1. A slot beyond the lyric placements of the last drawing
    // belongs to an unused control, so its event is swallowed without effect.
    if (slot > static_cast<int>(m_layout.lyrics.size())) return true;
    const int row = m_layout.lyrics[static_cast<std::size_t>(slot - 1)].row;

    switch (type) {
    case QEvent::MouseButtonPress:
        // A drag starts only with the left button alone and no modifier other than Shift. It
        // records the press point, the label's position and the row's original tick, so every
        // later move is computed against this starting state. The tooltip is stashed so it stays
        // hidden while dragging; dropLabel puts it back.
        if (mouse->button() == Qt::LeftButton && mouse->buttons() == Qt::LeftButton &&
            onlyShiftOrNone(mouse->modifiers())) {
            const auto& snapshot = m_workspace->rowSnapshot();
            // A row outside the snapshot starts no drag.
            if (row < 0 || row >= static_cast<int>(snapshot.size())) return true;
            m_drag.active = true;
            m_drag.label = label;
            m_drag.row = row;
            m_drag.start = staff::DragStart{at.x(), at.y(), label->x(), label->y(),
                                            snapshot[static_cast<std::size_t>(row)].gesticks};
            m_drag.hint = label->toolTip();
            label->setToolTip(QString());
            label->setCursor(Qt::SizeHorCursor);
        } else if (mouse->button() == Qt::RightButton && mouse->buttons() == Qt::RightButton &&
                   mouse->modifiers() == Qt::NoModifier) {
            editSyllable(label);
        }
        return true;
    case QEvent::MouseMove:
        // Moves count only for the label being dragged, with the left button still the only one
        // held.
        if (m_drag.active && m_drag.label == label && mouse->buttons() == Qt::LeftButton &&
            onlyShiftOrNone(mouse->modifiers())) {
            const staff::LabelPosition next =
                staff::dragMove(m_drag.start, staff::LabelPosition{label->x(), label->y()}, at.x(), at.y());
            label->move(next.left, next.top);
            // The note the syllable would land on shows while dragging.
            const std::int32_t tick =
                staff::dropTick(m_drag.start, next, m_workspace->facts().ticksPerEighth);
            highlightNote(snapTarget(tick, mouse->modifiers()));
        }
        return true;
    case QEvent::MouseButtonRelease:
        // A release with no drag under way, or on another label, does nothing.
        if (m_drag.active && m_drag.label == label && mouse->button() == Qt::LeftButton)
            dropLabel(label, mouse->modifiers());
        return true;
    case QEvent::MouseButtonDblClick:
        // A left double-click takes this syllable's time as the playback start time.
        if (mouse->button() == Qt::LeftButton) takeAsStartTime(label);
        return true;
    default:
        return false;
    }
}

// The drag state is copied and reset first, so the drag is already over while the list changes and
// the page is redrawn. The note mark, cursor and tooltip are restored before the move.
void StaffTab::dropLabel(QLabel* label, Qt::KeyboardModifiers modifiers) {
    const Drag drag = m_drag;
    m_drag = Drag{};
    highlightNote(std::nullopt);
    label->unsetCursor();
    label->setToolTip(drag.hint);
    const int perEighth = m_workspace->facts().ticksPerEighth;
    std::int32_t tick = staff::dropTick(drag.start, staff::LabelPosition{label->x(), label->y()}, perEighth);
    // A syllable dropped near a note lands on it; one that did not move stays.
    if (tick != drag.start.gesticks)
        if (const auto note = snapTarget(tick, modifiers)) tick = m_workspace->melodyNotes()[*note].tick;
    // The undo step is opened only when there is a host form, and before the list changes. It
    // stays alive until the end of the function, around both the move and the redraw.
    std::optional<ListUndo::Step> step;
    if (TForm1* form = host()) step.emplace(form->listUndo(), form->stepName(12));
    const staff::DropResult result = staff::moveSyllable(*m_workspace, drag.row, tick);
    // On a refusal the message is shown and the label goes back to where the drag began. The page
    // is redrawn in either case.
    if (result.refusal) {
        if (TForm1* form = host()) showRefusal(form->prompter(), *result.refusal);
        label->move(drag.start.left, drag.start.top);
    }
    draw(staff::kRedraw);
}

// The slot maps to its row through the last drawing's placements. A row with no start time leaves
// everything as it was; otherwise the workspace takes the time and s1_startzeit shows it as time
// text.
void StaffTab::takeAsStartTime(QLabel* label) {
    const int slot = slotOf(label);
    TForm1* form = host();
    if (!form || slot < 1 || slot > static_cast<int>(m_layout.lyrics.size())) return;
    const auto ms = staff::startTimeOf(*m_workspace, m_layout.lyrics[static_cast<std::size_t>(slot - 1)].row);
    if (!ms) return;
    m_workspace->setStartTime(*ms);
    form->Panel2->s1_startzeit->setText(QString::fromStdString(core::MsToTimeText(*ms)));
}

// The dialog is prefilled from the snapshot row; a start value of 1 counts as the start of a word.
// A cancelled dialog changes nothing. The undo step is named 18 when the trimmed word is empty and
// 13 otherwise.
void StaffTab::editSyllable(QLabel* label) {
    TForm1* form = host();
    const int slot = slotOf(label);
    if (!form || slot < 1 || slot > static_cast<int>(m_layout.lyrics.size())) return;
    const int row = m_layout.lyrics[static_cast<std::size_t>(slot - 1)].row;
    const auto& snapshot = m_workspace->rowSnapshot();
    if (row < 0 || row >= static_cast<int>(snapshot.size())) return;
    const lyrics::TLyrics& entry = snapshot[static_cast<std::size_t>(row)];
    staff::WordEntry initial;
    initial.word = entry.text;
    initial.startWord = entry.start == 1;
    initial.mehrfach = entry.mehrfach;
    const std::optional<staff::WordEntry> chosen =
        form->dialogs().editWord(form, form->prompter(), staff::WordMode::Edit, initial);
    if (!chosen) return;
    ListUndo::Step step(form->listUndo(), form->stepName(staff::trimmed(chosen->word).empty() ? 18 : 13));
    const staff::EditResult result = staff::editSyllable(*m_workspace, row, *chosen);
    if (result.refusal) showRefusal(form->prompter(), *result.refusal);
    // A deleted syllable's label is hidden and moved to x 0, keeping its y, until the redraw
    // places the slots again.
    if (result.deleted) {
        label->hide();
        label->move(0, label->y());
    }
    draw(staff::kRedraw);
}

// Only a right-button press alone, with no modifier or Shift only, is handled; every other event
// passes on. During playback that press is swallowed.
bool StaffTab::panelMouse(QEvent* event) {
    if (event->type() != QEvent::MouseButtonPress) return false;
    const auto* mouse = static_cast<QMouseEvent*>(event);
    if (mouse->button() != Qt::RightButton || mouse->buttons() != Qt::RightButton ||
        !onlyShiftOrNone(mouse->modifiers()))
        return false;
    if (!m_workspace || playing()) return true;
    const QPoint at = mouse->position().toPoint();
    newSyllable(at.x(), at.y(), mouse->modifiers());
    return true;
}

// The click is turned into a tick from its position and the eighth numbers shown in s6_achtel1 and
// s6_achtel2. A click that yields no spot does nothing. A tick at or after the song's end shows
// notice 82 of group 1 and opens no dialog.
void StaffTab::newSyllable(int x, int y, Qt::KeyboardModifiers modifiers) {
    TForm1* form = host();
    if (!form) return;
    const int perEighth = m_workspace->facts().ticksPerEighth;
    const auto spot = staff::newSyllableAt(x, y, s6_achtel1->text().toInt(), s6_achtel2->text().toInt(), perEighth);
    if (!spot) return;
    if (spot->tick >= m_workspace->facts().endTick) {
        Prompt notice;
        notice.message = MessageId{1, 82};
        notice.icon = PromptIcon::Information;
        form->prompter().ask(notice);
        return;
    }
    staff::WordEntry initial;
    initial.word.clear();
    initial.startWord = false;
    initial.mehrfach = 1;
    const std::optional<staff::WordEntry> chosen =
        form->dialogs().editWord(form, form->prompter(), staff::WordMode::New, initial);
    if (!chosen) return;
    // Whether a lyric slot is still unused is decided before the list changes. Snapping uses the
    // modifiers held at the click, applied after the dialog closed.
    const bool slotFree = m_view.usedLyrics < staff::kSlotsPerKind;
    std::int32_t tick = spot->tick;
    if (const auto note = snapTarget(tick, modifiers)) tick = m_workspace->melodyNotes()[*note].tick;
    ListUndo::Step step(form->listUndo(), form->stepName(14));
    const staff::AddResult result = staff::addSyllable(*m_workspace, tick, *chosen, slotFree);
    if (result.refusal) showRefusal(form->prompter(), *result.refusal);
    draw(staff::kRedraw);
}

// Nothing happens during playback. The hooks show information text 7 while busy, hide it when
// idle, click s5_abbrechen if it is enabled once the list is rebuilt, and redraw from the start.
// The octave shift is passed in semitones: a shift of -1 gives -12.
void StaffTab::s6_autoClick() {
    TForm1* form = host();
    if (!form || !m_workspace || playing()) return;
    staff::ReassignHooks hooks;
    hooks.busy = [form] { form->informationWindow().showText(7); };
    hooks.idle = [form] { form->informationWindow().hideText(); };
    hooks.rebuilt = [form] {
        if (form->TabSheet5->s5_abbrechen->isEnabled()) form->TabSheet5->s5_abbrechen->click();
    };
    hooks.redraw = [this] { draw(staff::kToStart); };
    const staff::ReassignResult result =
        staff::reassign(*m_workspace, form->prompter(), 12 * m_view.octaveShift, hooks);
    // After a refusal the list came back with new record numbers: place the page from it again.
    if (result.outcome == staff::ReassignOutcome::Refused) draw(staff::kRedraw);
}

// Without refresh, or without a song, the page stays as it was. After a fresh snapshot and
// drawing, the staffRefresh mark is cleared so the next entry does not redo the work.
void StaffTab::enterTab(bool refresh) {
    if (refresh && m_workspace) {
        takeSnapshot();
        draw(staff::kToStart);
        m_workspace->list().marks().staffRefresh = false;
    }
}

void StaffTab::takeSnapshot() {
    if (!m_workspace) return;
    // Exactly the rows of the list: entries a longer earlier list left at the
    // end of the snapshot would be drawn (and reassigned) as syllables the list
    // no longer holds.
    m_workspace->rowSnapshot().clear();
    // The snapshot is filled in SnapshotMode::Other into the vector just cleared.
    m_workspace->list().takeSnapshot(m_workspace->rowSnapshot(), lyrics::SnapshotMode::Other);
}

} // namespace versilla::app
