#pragma once

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QObject>
#include <QPair>
#include <QTcpServer>
#include <QUrl>
#include <functional>

namespace velmora::test {

struct RecordedRequest {
    QByteArray method;
    QByteArray target;                     // path and query exactly as sent
    QHash<QByteArray, QByteArray> headers; // names in lower case
    QByteArray body;
    QByteArray head; // the request line and headers as received, each line ending in CRLF
};

// What the server does with one request.
struct FakeReply {
    enum class Kind {
        answer,    // status, headers and body, then the connection closes
        silent,    // never answers
        truncated, // promises a longer body than it sends, then hangs up
        endless,   // a body without a length that never ends
    };
    int status = 200;
    QByteArray body;
    QList<QPair<QByteArray, QByteArray>> headers = {{"Content-Type", "application/json"}};
    Kind kind = Kind::answer;
    int delayMs = 0; // an answer is sent this long after the request came

    static FakeReply silent() { return {0, {}, {}, Kind::silent}; }
    static FakeReply truncated() { return {200, {}, {}, Kind::truncated}; }
    static FakeReply endless() { return {200, {}, {}, Kind::endless}; }
};

// The one local HTTP server of the tests: on 127.0.0.1, one request per connection. It records
// every complete request and answers through a handler; without a handler it never answers, so
// a request stays in flight.
class LocalHttpServer : public QObject {
public:
    using Handler = std::function<FakeReply(const RecordedRequest&)>;
    // Sends the reply on the request's connection, if the client is still there.
    using Respond = std::function<void(const FakeReply&)>;
    // A handler that answers later, when what it waits for comes (without an event loop of its
    // own): it keeps respond and calls it once.
    using LaterHandler = std::function<void(const RecordedRequest&, Respond respond)>;

    LocalHttpServer();
    QUrl url(const QString& path = {}) const;
    QByteArray baseUrl() const;
    void setHandler(Handler handler) { m_handler = std::move(handler); }
    void setLaterHandler(LaterHandler handler) { m_laterHandler = std::move(handler); }
    const QList<RecordedRequest>& requests() const { return m_requests; }
    int connections() const { return m_connections; }

    // An address on 127.0.0.1 where nothing listens: a server that is down.
    static QUrl unreachableUrl(const QString& path = {});

private:
    void serve(QTcpSocket* socket);

    QTcpServer m_server;
    Handler m_handler;
    LaterHandler m_laterHandler;
    QList<RecordedRequest> m_requests;
    int m_connections = 0;
};

} // namespace velmora::test
