#include "app/OneProgram.h"

#include "common/Files.h"

#include <QDir>
#include <QLocalSocket>
#include <QStandardPaths>
#include <QThread>

#include <sys/socket.h>
#include <unistd.h>

namespace {

// A list of file names, however many a desktop hands over, stays far below
// this; anything longer is not a later start of the program.
constexpr qint64 MaxMessageBytes = 4 << 20;
constexpr int WaitMs = 5000;
const QByteArray Accepted = QByteArrayLiteral("ok");

bool SameUser(const QLocalSocket &socket)
{
    struct ucred peer {};
    socklen_t size = sizeof peer;
    return getsockopt(int(socket.socketDescriptor()), SOL_SOCKET, SO_PEERCRED, &peer, &size) == 0
        && peer.uid == getuid();
}

} // namespace

OneProgram::OneProgram(const QString &folder, QObject *parent) : QObject(parent)
{
    const QString runtime = folder.isEmpty()
        ? QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation) : folder;
    if (!runtime.isEmpty())
        SocketPath = QDir(runtime).filePath(QStringLiteral("barwiki.socket"));
    connect(&Server, &QLocalServer::newConnection, this, &OneProgram::TakeConnection);
}

OneProgram::~OneProgram() = default;

OneProgram::Outcome OneProgram::Start(const QStringList &files)
{
    if (SocketPath.isEmpty())
        return Outcome::Alone;
    Lock = std::make_unique<QLockFile>(SocketPath + QStringLiteral(".lock"));
    // Held for as long as the program runs; a lock left by a program that
    // has ended (its process gone) is taken over.
    Lock->setStaleLockTime(0);
    // Two starts at once: one gets the lock and listens, the other hands
    // over to it as soon as it does.
    for (int attempt = 0; attempt < 50; ++attempt) {
        if (HandOver(files))
            return Outcome::HandedOver;
        if (Lock->tryLock(0)) {
            QLocalServer::removeServer(SocketPath);
            Server.setSocketOptions(QLocalServer::UserAccessOption);
            return Server.listen(SocketPath) ? Outcome::Listening : Outcome::Alone;
        }
        QThread::msleep(100);
    }
    return Outcome::Alone;
}

bool OneProgram::HandOver(const QStringList &files)
{
    QLocalSocket socket;
    socket.connectToServer(SocketPath);
    if (!socket.waitForConnected(WaitMs / 5))
        return false;
    // Each name's bytes and a NUL (no file name holds one), then an empty
    // name for the end.
    QByteArray message;
    for (const QString &file : files)
        message += NameBytes(file) + '\0';
    message += '\0';
    socket.write(message);
    if (!socket.waitForBytesWritten(WaitMs))
        return false;
    // The running program says it has the files; without that this start
    // goes on by itself rather than lose them.
    while (socket.bytesAvailable() < Accepted.size() && socket.waitForReadyRead(WaitMs)) {
    }
    return socket.readAll().startsWith(Accepted);
}

void OneProgram::TakeConnection()
{
    while (QLocalSocket *socket = Server.nextPendingConnection()) {
        connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
        if (!SameUser(*socket)) {
            socket->abort();
            continue;
        }
        // The names may come in pieces; the list ends with an empty name.
        connect(socket, &QLocalSocket::readyRead, this, [this, socket] {
            if (socket->bytesAvailable() > MaxMessageBytes) {
                socket->abort();
                return;
            }
            const QByteArray bytes = socket->peek(socket->bytesAvailable());
            const bool whole = bytes == QByteArrayView("\0", 1) || bytes.endsWith(QByteArrayView("\0\0", 2));
            if (!whole)
                return;
            socket->readAll();
            socket->write(Accepted);
            socket->flush();
            QStringList files;
            for (const QByteArray &name : bytes.chopped(1).split('\0'))
                if (!name.isEmpty())
                    files << NameFromBytes(name);
            emit filesArrived(files);
        });
    }
}
