#include "app/SongHandoff.h"

#include <QElapsedTimer>
#include <QLocalServer>
#include <QLocalSocket>
#include <QPointer>
#include <QThread>

#include <algorithm>
#include <memory>

namespace versilla::app {

namespace {

// A handed list is a few paths; anything longer is not from the editor.
constexpr qint64 kMaxRequest = 64 * 1024;

} // namespace

SongHandoff::SongHandoff(QObject* parent) : QObject(parent) {}

SongHandoff::~SongHandoff() = default;

bool SongHandoff::listen(const QString& socketPath) {
    delete m_server;
    m_server = new QLocalServer(this);
    // Only this user may hand files over.
    m_server->setSocketOptions(QLocalServer::UserAccessOption);
    // The caller holds the instance lock: a socket file there is left over.
    QLocalServer::removeServer(socketPath);
    if (!m_server->listen(socketPath))
        return false;
    connect(m_server, &QLocalServer::newConnection, this, &SongHandoff::accept);
    return true;
}

void SongHandoff::accept() {
    while (QLocalSocket* socket = m_server->nextPendingConnection()) {
        connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
        auto buffer = std::make_shared<QByteArray>();
        QPointer<QLocalSocket> guarded(socket);
        connect(socket, &QLocalSocket::readyRead, this, [this, guarded, buffer] {
            if (!guarded)
                return;
            buffer->append(guarded->readAll());
            if (buffer->size() > kMaxRequest) {
                guarded->abort();
                return;
            }
            // Complete once an empty line ends the list.
            const bool complete = buffer->startsWith('\n') || buffer->contains("\n\n");
            if (!complete)
                return;
            QStringList files;
            for (const QByteArray& line : buffer->split('\n')) {
                if (line.isEmpty())
                    break;
                files << QString::fromUtf8(line);
            }
            guarded->write("ok\n");
            guarded->flush();
            guarded->disconnectFromServer();
            emit filesReceived(files);
        });
    }
}

bool SongHandoff::send(const QString& socketPath, const QStringList& files, int timeoutMs) {
    QByteArray request;
    for (const QString& file : files) {
        // A line end inside a name would split it; such a name is not handed over.
        if (file.contains(QLatin1Char('\n')))
            continue;
        request += file.toUtf8() + '\n';
    }
    request += '\n';
    QElapsedTimer clock;
    clock.start();
    while (true) {
        QLocalSocket socket;
        socket.connectToServer(socketPath);
        if (socket.waitForConnected(500)) {
            socket.write(request);
            QByteArray answer;
            while (!answer.contains('\n') &&
                   socket.waitForReadyRead(std::max<qint64>(100, timeoutMs - clock.elapsed())))
                answer += socket.readAll();
            answer += socket.readAll();
            return answer.startsWith("ok");
        }
        // The running editor may still be starting: its lock is taken before it listens.
        if (clock.elapsed() >= timeoutMs)
            return false;
        QThread::msleep(100);
    }
}

} // namespace versilla::app
