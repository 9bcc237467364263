/*
 * Keeps snapshots of an assignment list's rows as undo steps and writes them back on undo and
 * redo. nameNext and reset defer a commit to the event loop, so the changes of one event become
 * one step, named by nameNext or by the default name. Step objects nest, and only the outermost
 * one commits.
 */
#include "app/ListUndo.h"

#include "lyrics/AssignmentList.h"

#include <QApplication>
#include <QTimer>

namespace versilla::app {

ListUndo::ListUndo(lyrics::AssignmentList& list, QObject* parent) : QObject(parent), m_list(&list) {
    m_list->addListener(this);
    m_history.reset(m_list->rows());
}

ListUndo::~ListUndo() {
    if (m_list)
        m_list->removeListener(this);
}

ListUndo::Step::Step(ListUndo& undo, QString name) : m_undo(undo), m_name(std::move(name)) {
    ++m_undo.m_depth;
}

ListUndo::Step::~Step() {
    // Only the outermost Step commits, so nested Steps make a single undo step.
    if (--m_undo.m_depth == 0)
        m_undo.commit(m_name);
}

void ListUndo::forget() {
    m_nextName.clear();
    if (m_list)
        m_history.reset(m_list->rows());
    emit historyChanged();
}

void ListUndo::rebase() {
    if (m_list)
        m_history.rebase(m_list->rows());
}

bool ListUndo::commit(const QString& name) {
    if (!m_list || m_restoring)
        return false;
    const bool added = m_history.commit(name.toUtf8().toStdString(), m_list->rows());
    if (added)
        emit historyChanged();
    return added;
}

void ListUndo::nameNext(QString name) {
    m_nextName = std::move(name);
    scheduleCommit();
}

void ListUndo::scheduleCommit() {
    // At most one deferred commit is pending, and none is scheduled while restoring or inside a
    // Step, whose end commits instead.
    if (m_restoring || m_depth > 0 || m_scheduled)
        return;
    m_scheduled = true;
    // After the event that changed the list: one step for what it changed.
    QTimer::singleShot(0, this, [this] {
        m_scheduled = false;
        // When m_holding answers true, the changes stay uncommitted until the next schedule.
        if (m_depth > 0 || (m_holding && m_holding()))
            return;
        // A command still asking its questions is not done yet.
        if (QApplication::activeModalWidget()) {
            // While a modal dialog is open, the check repeats every 50 ms.
            QTimer::singleShot(50, this, [this] { scheduleCommit(); });
            return;
        }
        commitPending();
    });
}

void ListUndo::reset() {
    scheduleCommit();
}

bool ListUndo::commitPending() {
    const bool added = commit(m_nextName.isEmpty() ? m_defaultName : m_nextName);
    m_nextName.clear();
    return added;
}

bool ListUndo::restore(const std::vector<lyrics::Row>& rows, QString& error) {
    m_restoring = true;
    // m_restoring makes commit refuse, so writing a snapshot back adds no step of its own.
    const storage::Status status = lyrics::restoreRows(*m_list, rows);
    m_restoring = false;
    if (!status)
        error = QString::fromStdString(status.message());
    return static_cast<bool>(status);
}

bool ListUndo::undo(QString& error) {
    if (!m_list || m_list->isEditing() || m_depth > 0)
        return false;
    // Changes not yet made a step are the step undo takes back.
    commitPending();
    auto rows = m_history.undo();
    if (!rows)
        return false;
    const bool ok = restore(*rows, error);
    emit historyChanged();
    return ok;
}

bool ListUndo::redo(QString& error) {
    if (!m_list || m_list->isEditing() || m_depth > 0)
        return false;
    if (commitPending())
        return false; // a new edit: nothing left to redo
    auto rows = m_history.redo();
    if (!rows)
        return false;
    const bool ok = restore(*rows, error);
    emit historyChanged();
    return ok;
}

} // namespace versilla::app
