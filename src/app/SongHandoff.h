#pragma once
#include <QObject>
#include <QString>
#include <QStringList>

class QLocalServer;

namespace versilla::app {

/// Hands song files from a second start of the editor to the one that runs.
/// The running editor listens on a local socket beside its instance lock; a
/// second start sends the absolute paths, one per line, ended by an empty
/// line, and waits for the answer "ok".
class SongHandoff : public QObject {
    Q_OBJECT
public:
    explicit SongHandoff(QObject* parent = nullptr);
    ~SongHandoff() override;

    /// Listens on `socketPath` (a stale socket left there is replaced; call
    /// only while holding the instance lock). False when listening fails: the
    /// editor then runs without taking files from other starts.
    bool listen(const QString& socketPath);

    /// Sends `files` to the editor listening on `socketPath`. Retries while the
    /// running editor is still starting, up to `timeoutMs`. False when nobody
    /// answered "ok" in time.
    static bool send(const QString& socketPath, const QStringList& files, int timeoutMs = 5000);

signals:
    /// Files another start handed over (absolute paths, in the given order).
    void filesReceived(const QStringList& files);

private:
    void accept();
    QLocalServer* m_server = nullptr;
};

} // namespace versilla::app
