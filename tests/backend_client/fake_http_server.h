#pragma once

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QTcpServer>
#include <functional>

namespace velmora::test {

struct RecordedRequest {
    QByteArray method;
    QByteArray target;                     // path and query exactly as sent
    QHash<QByteArray, QByteArray> headers; // names in lower case
    QByteArray body;
};

struct FakeReply {
    int status = 200;
    QByteArray body;
    QList<QPair<QByteArray, QByteArray>> headers = {{"Content-Type", "application/json"}};
};

// A one-request-per-connection HTTP server on 127.0.0.1 that records what it receives and answers
// through a handler; without a handler it never answers.
class FakeHttpServer : public QTcpServer {
public:
    using Handler = std::function<FakeReply(const RecordedRequest&)>;

    FakeHttpServer();
    QByteArray baseUrl() const;
    void setHandler(Handler handler) { m_handler = std::move(handler); }
    const QList<RecordedRequest>& requests() const { return m_requests; }

private:
    void serve(QTcpSocket* socket);

    Handler m_handler;
    QList<RecordedRequest> m_requests;
};

} // namespace velmora::test
