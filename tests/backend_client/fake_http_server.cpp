/*
 * Reads HTTP requests from local sockets, records each complete one and lets a handler build the
 * answer. Bytes gather in a property on the socket itself until the headers and the announced body
 * are there, so connections don't mix and a request may arrive in pieces. The handler is looked up
 * when a request completes, so it has to be set before then.
 */
#include "tests/backend_client/fake_http_server.h"

#include <QTcpSocket>

namespace velmora::test {

FakeHttpServer::FakeHttpServer() {
    // No port is given, so the system picks a free one and baseUrl reads it back.
    listen(QHostAddress::LocalHost);
    connect(this, &QTcpServer::newConnection, this, [this] {
        while (QTcpSocket* socket = nextPendingConnection()) {
            connect(socket, &QTcpSocket::readyRead, this, [this, socket] { serve(socket); });
            connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
        }
    });
}

QByteArray FakeHttpServer::baseUrl() const {
    return "http://127.0.0.1:" + QByteArray::number(serverPort());
}

void FakeHttpServer::serve(QTcpSocket* socket) {
    QByteArray buffer = socket->property("buffer").toByteArray() + socket->readAll();
    socket->setProperty("buffer", buffer);
    const qsizetype headerEnd = buffer.indexOf("\r\n\r\n");
    if (headerEnd < 0)
        return;
    RecordedRequest request;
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
    // Without the header the length is 0. With headers ending at byte 60 and a length of 5, the
    // request is complete at 60 + 4 + 5 = 69 bytes.
    const qsizetype length = request.headers.value("content-length").toLongLong();
    if (buffer.size() < headerEnd + 4 + length)
        return;
    request.body = buffer.mid(headerEnd + 4, length);
    socket->setProperty("buffer", QByteArray());
    m_requests.append(request);
    if (!m_handler)
        return;
    const FakeReply reply = m_handler(request);
    QByteArray answer = "HTTP/1.1 " + QByteArray::number(reply.status) + " Fake\r\n";
    for (const auto& [name, value] : reply.headers)
        answer += name + ": " + value + "\r\n";
    answer += "Content-Length: " + QByteArray::number(reply.body.size()) + "\r\n";
    answer += "Connection: close\r\n\r\n" + reply.body;
    socket->write(answer);
    // Closes only after the written bytes have gone out.
    socket->disconnectFromHost();
}

} // namespace velmora::test
