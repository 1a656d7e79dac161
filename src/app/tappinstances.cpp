/*
 * Keeps one process per key listening on a local socket and passes later command lines to it.
 * Check first acts as a client through handOver and returns false when the running instance has
 * confirmed; otherwise it listens itself, and readConnection answers each sender and emits
 * CmdLineReceived.
 */
#include "tappinstances.h"

#include <QDataStream>
#include <QLocalServer>
#include <QLocalSocket>
#include <unistd.h>

namespace Quorvel::App {

namespace {
// Applies to each of the three waits in handOver, not to their sum.
constexpr int kTimeoutMs = 2000;
}

TAppInstances::TAppInstances(QObject *parent) : QObject(parent) {}

TAppInstances::~TAppInstances() = default;

QString TAppInstances::DefaultKey()
{
    return QStringLiteral("QuorvelMS-%1").arg(::getuid());
}

bool TAppInstances::handOver(const QString &key, const QStringList &commandLine)
{
    QLocalSocket socket;
    socket.connectToServer(key);
    if (!socket.waitForConnected(kTimeoutMs))
        return false;
    QByteArray payload;
    QDataStream out(&payload, QIODevice::WriteOnly);
    out << commandLine;
    socket.write(payload);
    if (!socket.waitForBytesWritten(kTimeoutMs))
        return false;
    // Wait for the running instance to confirm, so it is alive, not a stale socket.
    if (!socket.waitForReadyRead(kTimeoutMs))
        return false;
    socket.disconnectFromServer();
    return true;
}

bool TAppInstances::Check(const QStringList &commandLine, const QString &key)
{
    if (handOver(key, commandLine))
        return false;
    server_ = new QLocalServer(this);
    server_->setSocketOptions(QLocalServer::UserAccessOption);
    if (!server_->listen(key)) {
        // Another instance may just have started listening; else the socket is stale.
        if (handOver(key, commandLine))
            return false;
        // The name is removed only after the second hand-over fails, since a live instance would
        // otherwise become unreachable.
        QLocalServer::removeServer(key);
        server_->listen(key);
    }
    connect(server_, &QLocalServer::newConnection, this, &TAppInstances::readConnection);
    return true;
}

void TAppInstances::readConnection()
{
    while (QLocalSocket *socket = server_->nextPendingConnection()) {
        connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
        connect(socket, &QLocalSocket::readyRead, this, [this, socket] {
            QDataStream in(socket);
            // The list may arrive in pieces; a failed commit puts the bytes back, and the next
            // readyRead reads from the start.
            in.startTransaction();
            QStringList commandLine;
            in >> commandLine;
            if (!in.commitTransaction())
                return;
            // Confirms before the signal, because its receivers may take longer than the sender
            // waits.
            socket->write("1");
            socket->flush();
            emit CmdLineReceived(commandLine);
        });
    }
}

} // namespace Quorvel::App
