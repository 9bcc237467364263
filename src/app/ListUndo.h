#pragma once
#include "lyrics/EditHistory.h"

#include <QObject>
#include <QString>

#include <functional>

namespace versilla::lyrics {
class AssignmentList;
}

namespace versilla::app {

/// Undo and redo of the assignment list for the window: every edit of the list
/// becomes one step of the history. A command that changes many rows wraps its
/// work in a Step (named after the command); any other change (a grid edit)
/// becomes a step of its own once the event loop runs again. While `holding`
/// says so (the song plays and taps come in) changes wait, and endRun() makes
/// them one step.
class ListUndo : public QObject, private lyrics::ListListener {
    Q_OBJECT
public:
    ListUndo(lyrics::AssignmentList& list, QObject* parent = nullptr);
    ~ListUndo() override;

    /// Changes are held back while this returns true (set once by the window).
    void setHolding(std::function<bool()> holding) { m_holding = std::move(holding); }
    /// The name of a step made of changes outside any named command.
    void setDefaultName(QString name) { m_defaultName = std::move(name); }
    /// The changes that follow (up to the next step) are named `name`: a command
    /// button says so as it is pressed. A step is made only when the list
    /// changed, and never while a modal dialog of the command is open.
    void nameNext(QString name);

    /// A command's changes as one step named `name`; nestable (the outermost names it).
    class Step {
    public:
        Step(ListUndo& undo, QString name);
        ~Step();
        Step(const Step&) = delete;
        Step& operator=(const Step&) = delete;

    private:
        ListUndo& m_undo;
        QString m_name;
    };

    /// A new song (or none): the history is forgotten.
    void forget();
    /// The list changed by something that is no edit (writing it into the song,
    /// a tempo change): no step; the steps stay.
    void rebase();
    /// Every change since the last step becomes one step named `name` now.
    bool commit(const QString& name);
    /// The changes held back while `holding` was true become one step named `name`.
    void endRun(const QString& name) { commit(name); }

    /// Takes the last step back / does it again; false when there is none or
    /// the list could not be restored (then `error` holds why).
    bool undo(QString& error);
    bool redo(QString& error);

    const lyrics::EditHistory& history() const { return m_history; }

signals:
    /// A step was added, undone, redone or the history reset.
    void historyChanged();

private:
    void scheduleCommit();
    bool commitPending();
    bool restore(const std::vector<lyrics::Row>& rows, QString& error);

    // ListListener: any change of the rows may end in a step.
    void reset() override;
    void inserted(int) override { scheduleCommit(); }
    void removed(int) override { scheduleCommit(); }
    void moved(int, int) override { scheduleCommit(); }
    void changed(int) override { scheduleCommit(); }
    void listDestroyed() override { m_list = nullptr; }

    lyrics::AssignmentList* m_list;
    lyrics::EditHistory m_history;
    std::function<bool()> m_holding;
    QString m_defaultName;
    QString m_nextName;
    int m_depth = 0;
    bool m_restoring = false;
    bool m_scheduled = false;
};

} // namespace versilla::app
