#pragma once
#include <QString>

namespace versilla::app {

/// Single-instance guard: an exclusive lock on the file "Versilla" in the
/// user's runtime folder (the temporary folder when there is none), held until
/// destroyed. The lock belongs to the running process, so the system drops it
/// when the process ends in any way: a lock file left behind by a process that
/// crashed or was killed never blocks a start.
class InstanceGuard {
public:
    /// `folder` empty: the runtime folder.
    explicit InstanceGuard(const QString& folder = {});
    ~InstanceGuard();
    InstanceGuard(const InstanceGuard&) = delete;
    InstanceGuard& operator=(const InstanceGuard&) = delete;
    /// False when another running instance holds the lock (or the lock file
    /// cannot be opened at all).
    bool acquired() const { return m_acquired; }
    QString path() const { return m_path; }
    /// The local socket beside the lock, on which the holder takes files
    /// handed over by later starts.
    QString socketPath() const { return m_path + QStringLiteral(".socket"); }

private:
    QString m_path;
    int m_fd = -1;
    bool m_acquired = false;
};

} // namespace versilla::app
