/*
 * Exercises the network client against a real server on the loopback address, and the scripted
 * client against its own table. LocalWebServer chooses its answer by request path, so a test picks
 * a behaviour by picking an address. Server and client live on the same thread, so the server can
 * answer only while runTask lets events through.
 */
#include "platform/http/http_client.h"
#include "platform/http/http_errors.h"
#include "tests/support/run_task.h"

#include <QElapsedTimer>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTimer>
#include <gtest/gtest.h>

namespace velmora::test {
namespace {

using namespace http;
using namespace std::chrono_literals;

// A small web server on 127.0.0.1 with one behaviour per path.
class LocalWebServer : public QObject {
public:
    // Listening without naming a port lets the system pick a free one; url() reads it back, so
    // test runs do not compete for a fixed port.
    LocalWebServer() {
        EXPECT_TRUE(m_server.listen(QHostAddress::LocalHost));
        connect(&m_server, &QTcpServer::newConnection, this, [this] {
            // One signal can stand for several waiting connections, hence the loop.
            while (QTcpSocket* socket = m_server.nextPendingConnection())
                connect(socket, &QTcpSocket::readyRead, socket, [this, socket] { answer(socket); });
        });
    }
    QUrl url(const QString& path) const {
        return QUrl(QStringLiteral("http://127.0.0.1:%1%2").arg(m_server.serverPort()).arg(path));
    }

private:
    static void reply(QTcpSocket* socket, const QByteArray& head, const QByteArray& body) {
        // The head must end with its own line break, because the length header follows directly.
        // For "nope" that header says 4.
        socket->write(head + "Content-Length: " + QByteArray::number(body.size()) +
                      "\r\nConnection: close\r\n\r\n" + body);
        // Closes after the written bytes have gone out, so the body is not cut off.
        socket->disconnectFromHost();
    }

    void answer(QTcpSocket* socket) {
        const QByteArray request = socket->readAll();
        // The path is the second word of the request: "GET /feed HTTP/1.1" gives "/feed". With no
        // second word, value(1) is empty and no branch matches.
        const QByteArray path = request.split(' ').value(1);
        if (path == "/echo-headers")
            reply(socket, "HTTP/1.1 200 OK\r\n", request.toLower());
        else if (path == "/feed")
            reply(socket, "HTTP/1.1 200 OK\r\n", R"([{"version":"2.0.1"}])");
        else if (path == "/moved")
            reply(socket, "HTTP/1.1 302 Found\r\nLocation: /feed\r\n", {});
        else if (path == "/missing")
            reply(socket, "HTTP/1.1 404 Not Found\r\n", "nope");
        else if (path == "/big")
            reply(socket, "HTTP/1.1 200 OK\r\n", QByteArray(10000, 'x'));
        else if (path == "/truncated")
            truncate(socket);
        else if (path == "/endless")
            stream(socket);
        // "/silent" never answers.
    }

    // Promises more than it sends, then hangs up.
    static void truncate(QTcpSocket* socket) {
        // Ten bytes follow a promise of 100, so the connection closes 90 bytes short.
        socket->write("HTTP/1.1 200 OK\r\nContent-Length: 100\r\n\r\n0123456789");
        socket->flush();
        socket->disconnectFromHost();
    }

    // An answer without a length that never ends.
    static void stream(QTcpSocket* socket) {
        socket->write("HTTP/1.1 200 OK\r\nConnection: close\r\n\r\n");
        // The socket owns the timer, so the stream stops when the socket is destroyed. At 512
        // bytes a tick, eight ticks make exactly 4096 and the ninth passes that cap.
        auto* timer = new QTimer(socket);
        connect(timer, &QTimer::timeout, socket, [socket] { socket->write(QByteArray(512, 'y')); });
        timer->start(5);
    }

    QTcpServer m_server;
};

// Returns the kind of error the request ends with. A request that succeeds is recorded as a test
// failure first, so the value returned after that cannot make a test pass, even one that expects
// unreachable. Exceptions of other types go on to the caller.
HttpError::Kind failureOf(HttpClient& client, HttpRequest request) {
    try {
        runTask(client.get(std::move(request)), 10s);
    } catch (const HttpError& error) {
        return error.kind;
    }
    ADD_FAILURE() << "the request did not fail";
    return HttpError::Kind::unreachable;
}

TEST(NetworkHttpClient, AnswersWithStatusAndBodyAfterRedirects) {
    LocalWebServer server;
    NetworkHttpClient client;
    const HttpResponse feed = runTask(client.get({server.url(QStringLiteral("/moved"))}), 10s);
    EXPECT_EQ(feed.status, 200);
    EXPECT_TRUE(feed.ok());
    EXPECT_EQ(feed.body, QByteArray(R"([{"version":"2.0.1"}])"));
    EXPECT_EQ(feed.finalUrl, server.url(QStringLiteral("/feed")));

    // An error status is still an answer: the task returns it with its body instead of throwing,
    // and ok() tells the two apart.
    const HttpResponse missing = runTask(client.get({server.url(QStringLiteral("/missing"))}), 10s);
    EXPECT_EQ(missing.status, 404);
    EXPECT_FALSE(missing.ok());
    EXPECT_EQ(missing.body, QByteArray("nope"));
}

TEST(NetworkHttpClient, SendsTheRequestHeaders) {
    LocalWebServer server;
    NetworkHttpClient client;
    HttpRequest request{server.url(QStringLiteral("/echo-headers"))};
    request.headers = {{"Accept", "application/json"}, {"Cache-Control", "no-cache"}};
    // The server sends the request back in lower case, so the comparison does not depend on how
    // the client spells header names.
    const QByteArray seen = runTask(client.get(request), 10s).body;
    EXPECT_TRUE(seen.contains("accept: application/json\r\n")) << seen.toStdString();
    EXPECT_TRUE(seen.contains("cache-control: no-cache\r\n")) << seen.toStdString();
}

TEST(NetworkHttpClient, StopsAtTheByteCapWhetherTheLengthIsDeclaredOrNot) {
    LocalWebServer server;
    NetworkHttpClient client;
    // Here the declared length of 10000 is already over the cap of 1000; the endless answer
    // declares none, so its bytes have to be counted as they arrive.
    EXPECT_EQ(failureOf(client, {server.url(QStringLiteral("/big")), 5s, 1000}),
              HttpError::Kind::bodyTooLarge);
    EXPECT_EQ(failureOf(client, {server.url(QStringLiteral("/endless")), 5s, 4096}),
              HttpError::Kind::bodyTooLarge);
    // Exactly at the cap is allowed.
    EXPECT_EQ(runTask(client.get({server.url(QStringLiteral("/big")), 5s, 10000}), 10s).body.size(),
              10000);
}

TEST(NetworkHttpClient, GivesUpAtTheTimeOut) {
    LocalWebServer server;
    NetworkHttpClient client;
    QElapsedTimer clock;
    clock.start();
    EXPECT_EQ(failureOf(client, {server.url(QStringLiteral("/silent")), 300ms}),
              HttpError::Kind::timedOut);
    // Well above the request's 300 ms but below the 10 s that runTask allows, so it shows which of
    // the two limits ended the wait.
    EXPECT_LT(clock.elapsed(), 3000);
}

TEST(NetworkHttpClient, RefusesAddressesThatAreNotWebAddressesAndReportsUnreachableHosts) {
    NetworkHttpClient client;
    for (const char* url : {"file:///etc/passwd", "qrc:/assets/branding/velmora_app_icon.png",
                            "ftp://example.com/a", "not a url"})
        EXPECT_EQ(failureOf(client, {QUrl(QString::fromLatin1(url))}), HttpError::Kind::unreachable)
            << url;

    LocalWebServer server;
    EXPECT_EQ(failureOf(client, {server.url(QStringLiteral("/truncated"))}),
              HttpError::Kind::unreachable);

    // Listening and closing again yields a port that was free a moment ago, so a connection to it
    // should be refused.
    QTcpServer closed;
    ASSERT_TRUE(closed.listen(QHostAddress::LocalHost));
    const quint16 port = closed.serverPort();
    closed.close();
    EXPECT_EQ(failureOf(client, {QUrl(QStringLiteral("http://127.0.0.1:%1/").arg(port))}),
              HttpError::Kind::unreachable);
}

TEST(ScriptedHttpClient, AnswersFromItsTableAndAppliesTheCap) {
    ScriptedHttpClient client;
    const QUrl feed(QStringLiteral("https://velmora.app/downloads/releases.json"));
    client.responses.insert(feed, {200, "[]", feed});
    EXPECT_EQ(runTask(client.get({feed})).body, QByteArray("[]"));
    // The two bytes of "[]" exceed a cap of one.
    EXPECT_EQ(failureOf(client, {feed, 1s, 1}), HttpError::Kind::bodyTooLarge);
    EXPECT_EQ(failureOf(client, {QUrl(QStringLiteral("https://velmora.app/other"))}),
              HttpError::Kind::unreachable);
    // Requests that failed are recorded too: one answer, one over the cap and one unknown address
    // make three.
    EXPECT_EQ(client.requests.size(), 3);
}

} // namespace
} // namespace velmora::test
