#include "app/InstanceGuard.h"

#include <QDir>
#include <QFile>
#include <QStandardPaths>

#include <cerrno>
#include <string>

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

namespace versilla::app {

InstanceGuard::InstanceGuard(const QString& folder) {
    QString dir = folder;
    if (dir.isEmpty())
        dir = QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
    if (dir.isEmpty())
        dir = QDir::tempPath();
    QDir().mkpath(dir);
    m_path = QDir(dir).filePath(QStringLiteral("Versilla"));
    const QByteArray name = QFile::encodeName(m_path);
    // Close-on-exec: a program started from the editor must not keep the lock alive.
    do {
        m_fd = ::open(name.constData(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
    } while (m_fd < 0 && errno == EINTR);
    if (m_fd < 0)
        return;
    // An advisory lock of the open file: the kernel releases it with the
    // process, whatever the file holds.
    int rc;
    do {
        rc = ::flock(m_fd, LOCK_EX | LOCK_NB);
    } while (rc != 0 && errno == EINTR);
    if (rc != 0) {
        ::close(m_fd);
        m_fd = -1;
        return;
    }
    m_acquired = true;
    // The holder's process id, for a person who looks at the file.
    const std::string pid = std::to_string(::getpid()) + "\n";
    if (::ftruncate(m_fd, 0) == 0)
        (void)!::write(m_fd, pid.data(), pid.size());
}

InstanceGuard::~InstanceGuard() {
    // The file stays: removing it could let two starts lock two different files.
    if (m_fd >= 0)
        ::close(m_fd);
}

} // namespace versilla::app
