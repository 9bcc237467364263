// Mouse editing on the staff view and the reassignment `s6_auto`: the
// arithmetic and the list changes live in src/staff; here mouse events become
// those calls and their results boxes and a redrawn page.
#include "app/StaffTab.h"

#include "app/AssignmentTab.h"
#include "app/DialogRunner.h"
#include "app/PlayerPanel.h"
#include "app/TForm1.h"
#include "app/TForm5.h"
#include "core/Prompter.h"
#include "core/TimeText.h"
#include "song/Workspace.h"
#include "staff/Reassign.h"
#include "staff/StaffEditor.h"

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPushButton>

namespace versilla::app {

bool StaffTab::eventFilter(QObject* watched, QEvent* event) {
    if (watched == s6_panel) return panelMouse(event) || QWidget::eventFilter(watched, event);
    if (auto* label = qobject_cast<QLabel*>(watched); label && slotOf(label) > 0)
        return lyricMouse(label, event) || QWidget::eventFilter(watched, event);
    return QWidget::eventFilter(watched, event);
}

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
    if (slot > static_cast<int>(m_layout.lyrics.size())) return true;
    const int row = m_layout.lyrics[static_cast<std::size_t>(slot - 1)].row;

    switch (type) {
    case QEvent::MouseButtonPress:
        if (mouse->button() == Qt::LeftButton && mouse->buttons() == Qt::LeftButton &&
            mouse->modifiers() == Qt::NoModifier) {
            const auto& snapshot = m_workspace->rowSnapshot();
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
        if (m_drag.active && m_drag.label == label && mouse->buttons() == Qt::LeftButton &&
            mouse->modifiers() == Qt::NoModifier) {
            const staff::LabelPosition next =
                staff::dragMove(m_drag.start, staff::LabelPosition{label->x(), label->y()}, at.x(), at.y());
            label->move(next.left, next.top);
        }
        return true;
    case QEvent::MouseButtonRelease:
        if (m_drag.active && m_drag.label == label && mouse->button() == Qt::LeftButton) dropLabel(label);
        return true;
    case QEvent::MouseButtonDblClick:
        if (mouse->button() == Qt::LeftButton) takeAsStartTime(label);
        return true;
    default:
        return false;
    }
}

void StaffTab::dropLabel(QLabel* label) {
    const Drag drag = m_drag;
    m_drag = Drag{};
    label->unsetCursor();
    label->setToolTip(drag.hint);
    const int perEighth = m_workspace->facts().ticksPerEighth;
    const std::int32_t tick = staff::dropTick(drag.start, staff::LabelPosition{label->x(), label->y()}, perEighth);
    const staff::DropResult result = staff::moveSyllable(*m_workspace, drag.row, tick);
    if (result.refusal) {
        if (TForm1* form = host()) showRefusal(form->prompter(), *result.refusal);
        label->move(drag.start.left, drag.start.top);
    }
    draw(staff::kRedraw);
}

void StaffTab::takeAsStartTime(QLabel* label) {
    const int slot = slotOf(label);
    TForm1* form = host();
    if (!form || slot < 1 || slot > static_cast<int>(m_layout.lyrics.size())) return;
    const auto ms = staff::startTimeOf(*m_workspace, m_layout.lyrics[static_cast<std::size_t>(slot - 1)].row);
    if (!ms) return;
    m_workspace->setStartTime(*ms);
    form->Panel2->s1_startzeit->setText(QString::fromStdString(core::MsToTimeText(*ms)));
}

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
    const staff::EditResult result = staff::editSyllable(*m_workspace, row, *chosen);
    if (result.refusal) showRefusal(form->prompter(), *result.refusal);
    if (result.deleted) {
        label->hide();
        label->move(0, label->y());
    }
    draw(staff::kRedraw);
}

bool StaffTab::panelMouse(QEvent* event) {
    if (event->type() != QEvent::MouseButtonPress) return false;
    const auto* mouse = static_cast<QMouseEvent*>(event);
    if (mouse->button() != Qt::RightButton || mouse->buttons() != Qt::RightButton ||
        mouse->modifiers() != Qt::NoModifier)
        return false;
    if (!m_workspace || playing()) return true;
    const QPoint at = mouse->position().toPoint();
    newSyllable(at.x(), at.y());
    return true;
}

void StaffTab::newSyllable(int x, int y) {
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
    const bool slotFree = m_view.usedLyrics < staff::kSlotsPerKind;
    const staff::AddResult result = staff::addSyllable(*m_workspace, spot->tick, *chosen, slotFree);
    if (result.refusal) showRefusal(form->prompter(), *result.refusal);
    draw(staff::kRedraw);
}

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
    m_workspace->list().takeSnapshot(m_workspace->rowSnapshot(), lyrics::SnapshotMode::Other);
}

} // namespace versilla::app
