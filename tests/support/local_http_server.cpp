/*
 * Answers HTTP requests on a loopback port from bytes it gathers itself, so a test can choose the
 * reply, a broken one included. The constructor hands each new connection to serve(), which runs
 * whenever bytes come and returns early until a whole request is there. That request is recorded
 * and goes to the later handler if one is set, otherwise to the plain one, and answer() writes the
 * reply. How far a connection has come is kept on its socket, in the properties "buffer" and
 * "answering".
 */
#include "tests/support/local_http_server.h"

#include <QPointer>
#include <QTcpSocket>
#include <QTimer>
#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>

namespace velmora::test {

namespace {

QByteArray statusLine(int status) {
    return "HTTP/1.1 " + QByteArray::number(status) + " Fake\r\n";
}

void answer(QTcpSocket* socket, const FakeReply& reply) {
    switch (reply.kind) {
    case FakeReply::Kind::silent:
        return;
    case FakeReply::Kind::truncated:
        // Ten bytes go out of the 100 promised, so the client sees the connection end 90 bytes
        // short.
        socket->write(statusLine(reply.status) + "Content-Length: 100\r\n\r\n0123456789");
        socket->flush();
        socket->disconnectFromHost();
        return;
    case FakeReply::Kind::endless: {
        socket->write(statusLine(reply.status) + "Connection: close\r\n\r\n");
        // A child of the socket, so the writing stops when the socket is deleted after the client
        // hangs up.
        auto* timer = new QTimer(socket);
        QObject::connect(timer, &QTimer::timeout, socket,
                         [socket] { socket->write(QByteArray(512, 'y')); });
        timer->start(5);
        return;
    }
    case FakeReply::Kind::answer:
        break;
    }
    QByteArray text = statusLine(reply.status);
    for (const auto& [name, value] : reply.headers)
        text += name + ": " + value + "\r\n";
    // The length is taken from the body here, so a reply that lists its own Content-Length would
    // send that header twice.
    text += "Content-Length: " + QByteArray::number(reply.body.size()) + "\r\n";
    text += "Connection: close\r\n\r\n" + reply.body;
    // Holds a copy of the text, as the reply may be gone when a delay ends. The socket is the
    // context of the timer below, which drops the call if the socket is deleted first.
    const auto send = [socket, text] {
        socket->write(text);
        socket->disconnectFromHost();
    };
    if (reply.delayMs > 0)
        QTimer::singleShot(reply.delayMs, socket, send);
    else
        send();
}

} // namespace

LocalHttpServer::LocalHttpServer() {
    // No port is given, so the system picks a free one, which url() and baseUrl() read back.
    m_server.listen(QHostAddress::LocalHost);
    connect(&m_server, &QTcpServer::newConnection, this, [this] {
        while (QTcpSocket* socket = m_server.nextPendingConnection()) {
            ++m_connections;
            connect(socket, &QTcpSocket::readyRead, this, [this, socket] { serve(socket); });
            connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
        }
    });
}

QUrl LocalHttpServer::url(const QString& path) const {
    return QUrl(QStringLiteral("http://127.0.0.1:%1%2").arg(m_server.serverPort()).arg(path));
}

QByteArray LocalHttpServer::baseUrl() const {
    return "http://127.0.0.1:" + QByteArray::number(m_server.serverPort());
}

// A port that was only probed and closed can be taken at once by another test process that asks
// for a free port. A socket bound to the port but never listening keeps it for this process while
// connections to it are refused.
static quint16 portNobodyListensOn() {
    // Bound on the first call and kept: the descriptor is not closed, so later calls give the same
    // port.
    static const quint16 port = [] {
        const int held = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t length = sizeof address;
        if (held < 0 || ::bind(held, reinterpret_cast<sockaddr*>(&address), length) != 0 ||
            ::getsockname(held, reinterpret_cast<sockaddr*>(&address), &length) != 0)
            qFatal("cannot hold a port for an unreachable address");
        return ntohs(address.sin_port);
    }();
    return port;
}

QUrl LocalHttpServer::unreachableUrl(const QString& path) {
    return QUrl(QStringLiteral("http://127.0.0.1:%1%2").arg(portNobodyListensOn()).arg(path));
}

void LocalHttpServer::serve(QTcpSocket* socket) {
    // A request waiting for a later answer owns its connection: what else comes on it waits.
    if (socket->property("answering").toBool())
        return;
    QByteArray buffer = socket->property("buffer").toByteArray() + socket->readAll();
    socket->setProperty("buffer", buffer);
    const qsizetype headerEnd = buffer.indexOf("\r\n\r\n");
    if (headerEnd < 0)
        return;
    RecordedRequest request;
    // Plus two keeps the CRLF of the last header line and leaves out that of the blank line.
    request.head = buffer.left(headerEnd + 2);
    const QList<QByteArray> lines = buffer.left(headerEnd).split('\n');
    const QList<QByteArray> requestLine = lines.first().trimmed().split(' ');
    request.method = requestLine.value(0);
    request.target = requestLine.value(1);
    for (qsizetype i = 1; i < lines.size(); ++i) {
        const qsizetype colon = lines[i].indexOf(':');
        if (colon > 0)
            request.headers.insert(lines[i].left(colon).trimmed().toLower(),
                                   lines[i].mid(colon + 1).trimmed());
    }
    // Without the header the length is 0 and the request ends at the blank line. With the end of
    // the headers found at index 80 and a length of 20, the buffer must hold 104 bytes.
    const qsizetype length = request.headers.value("content-length").toLongLong();
    if (buffer.size() < headerEnd + 4 + length)
        return;
    request.body = buffer.mid(headerEnd + 4, length);
    socket->setProperty("buffer", QByteArray());
    m_requests.append(request);
    if (m_laterHandler) {
        socket->setProperty("answering", true);
        // The client may hang up, and its socket be deleted, before the answer is ready.
        m_laterHandler(request, [guarded = QPointer<QTcpSocket>(socket)](const FakeReply& reply) {
            if (guarded)
                answer(guarded, reply);
        });
        return;
    }
    answer(socket, m_handler ? m_handler(request) : FakeReply::silent());
}

} // namespace velmora::test
