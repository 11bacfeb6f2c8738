// The tests' network between the application and the local backend: it passes requests on and
// answers each when the backend's answer comes, taking other requests meanwhile on the same turns
// of the event loop as everything else (never inside a loop of its own), and a client that hangs
// up before its answer leaves it serving the rest.
#include "tests/support/forwarding_proxy.h"
#include "tests/support/test_backend.h"
#include "tests/support/wait_until.h"

#include <QTcpSocket>
#include <QThread>
#include <gtest/gtest.h>
#include <memory>
#include <vector>

namespace velmora::test {
namespace {

// A client that has sent its request whole before the proxy handles anything: the connection and
// the bytes are in the system's hands without a turn of the event loop.
std::unique_ptr<QTcpSocket> sentTo(const ForwardingProxy& proxy, const QByteArray& target) {
    auto client = std::make_unique<QTcpSocket>();
    client->connectToHost(QStringLiteral("127.0.0.1"), proxy.url().port());
    EXPECT_TRUE(client->waitForConnected(30'000));
    client->write("GET " + target + " HTTP/1.1\r\nHost: 127.0.0.1\r\napikey: " +
                  TestBackend::get().publishableKey.toUtf8() + "\r\n\r\n");
    EXPECT_TRUE(client->waitForBytesWritten(30'000));
    return client;
}

bool answered(QTcpSocket& client) {
    return client.property("answer").toByteArray().contains("\r\n\r\n") &&
           client.state() == QAbstractSocket::UnconnectedState;
}

TEST(ForwardingProxyTest, RequestsWaitingForTheBackendAreAllTakenOnTheSameLoop) {
    ForwardingProxy proxy;
    // Where each request was taken: how deep in event loops the proxy was.
    QList<int> takenAtLevel;
    proxy.answerInstead([&](const RecordedRequest&) -> std::optional<FakeReply> {
        takenAtLevel.append(QThread::currentThread()->loopLevel());
        return std::nullopt;
    });
    std::vector<std::unique_ptr<QTcpSocket>> clients;
    for (const QByteArray target : {"/rest/v1/?first", "/rest/v1/?second", "/rest/v1/?third"})
        clients.push_back(sentTo(proxy, target));
    for (const auto& client : clients) {
        QTcpSocket* socket = client.get();
        QObject::connect(socket, &QTcpSocket::readyRead, socket, [socket] {
            socket->setProperty("answer",
                                socket->property("answer").toByteArray() + socket->readAll());
        });
    }
    ASSERT_TRUE(waitUntil(
        [&] {
            for (const auto& client : clients) {
                if (!answered(*client))
                    return false;
            }
            return true;
        },
        std::chrono::seconds(60)))
        << "answered: " << proxy.trips().size() << " of " << clients.size();
    for (const auto& client : clients)
        EXPECT_TRUE(client->property("answer").toByteArray().startsWith("HTTP/1.1 "));
    const int outside = QThread::currentThread()->loopLevel();
    EXPECT_EQ(takenAtLevel, QList<int>(qsizetype(clients.size()), outside))
        << "a request was taken inside a loop that waited for another's answer";
}

TEST(ForwardingProxyTest, AClientThatHangsUpBeforeItsAnswerLeavesTheProxyServing) {
    ForwardingProxy proxy;
    std::unique_ptr<QTcpSocket> leaving = sentTo(proxy, "/rest/v1/?leaving");
    ASSERT_TRUE(waitUntil([&] { return proxy.requests().size() == 1; }, std::chrono::seconds(60)));
    leaving->abort();
    leaving.reset();
    ASSERT_TRUE(waitUntil([&] { return proxy.unanswered() == 0; }, std::chrono::seconds(60)));

    std::unique_ptr<QTcpSocket> staying = sentTo(proxy, "/rest/v1/?staying");
    QByteArray answer;
    QObject::connect(staying.get(), &QTcpSocket::readyRead, staying.get(),
                     [&] { answer += staying->readAll(); });
    ASSERT_TRUE(waitUntil([&] { return answer.contains("\r\n\r\n"); }, std::chrono::seconds(60)));
    EXPECT_TRUE(answer.startsWith("HTTP/1.1 ")) << answer.left(80).toStdString();
}

} // namespace
} // namespace velmora::test
