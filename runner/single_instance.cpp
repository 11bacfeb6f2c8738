/*
 * Lets a later start find the first one through a local socket whose name carries the user id. A
 * start first tries to connect; if that works it sends one line of UTF-8 text and waits for a
 * reply, otherwise it goes on to listen itself. The listener answers a line with "ok" and emits
 * the link as a signal. Call handOverToRunningInstance before listen, because listen removes a
 * socket name it cannot claim at first.
 */
#include "runner/single_instance.h"

#include <QLocalServer>
#include <QLocalSocket>
#include <unistd.h>

namespace velmora::runner {

SingleInstance::SingleInstance(QString serverName, QObject* parent)
    : QObject(parent)
    , m_serverName(std::move(serverName)) {}

SingleInstance::~SingleInstance() = default;

QString SingleInstance::defaultServerName() {
    return QStringLiteral("velmora-instance-%1").arg(getuid());
}

bool SingleInstance::handOverToRunningInstance(const QString& deepLink, int timeoutMs) {
    QLocalSocket socket;
    socket.connectToServer(m_serverName);
    // The connection alone decides the result; the waits below only give the link time to arrive.
    if (!socket.waitForConnected(timeoutMs))
        return false;
    // The newline ends the message, so an empty link still arrives as a full line.
    socket.write(deepLink.toUtf8() + '\n');
    socket.flush();
    socket.waitForBytesWritten(timeoutMs);
    // Wait for the running instance to acknowledge, so the link is not lost if we exit first.
    socket.waitForReadyRead(timeoutMs);
    socket.disconnectFromServer();
    return true;
}

bool SingleInstance::listen() {
    m_server = new QLocalServer(this);
    m_server->setSocketOptions(QLocalServer::UserAccessOption);
    if (!m_server->listen(m_serverName)) {
        // A socket left behind by a crashed instance: nobody answered the hand-over, so reclaim it.
        QLocalServer::removeServer(m_serverName);
        if (!m_server->listen(m_serverName))
            return false;
    }
    connect(m_server, &QLocalServer::newConnection, this, &SingleInstance::acceptConnection);
    return true;
}

void SingleInstance::acceptConnection() {
    while (QLocalSocket* socket = m_server->nextPendingConnection()) {
        connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
        connect(socket, &QLocalSocket::readyRead, this, [this, socket] {
            // Text may arrive in pieces; nothing is read until the newline is there.
            if (!socket->canReadLine())
                return;
            const QString link = QString::fromUtf8(socket->readLine()).trimmed();
            socket->write("ok\n");
            socket->flush();
            emit activationRequested(link);
        });
    }
}

} // namespace velmora::runner
