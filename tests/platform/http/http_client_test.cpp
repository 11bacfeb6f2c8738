/*
 * Runs the network client against a local server whose answer depends on the path asked for, and
 * the scripted client against its own table. Both are held to one rule: a status, even 404, is an
 * answer, while a passed cap, a time-out or an unusable address is thrown as an HttpError. The
 * calls are coroutines that runTask drives to their end, and failureOf turns the thrown error into
 * its kind so that a test can compare it.
 */
#include "platform/http/http_client.h"
#include "platform/http/http_errors.h"
#include "tests/support/local_http_server.h"
#include "tests/support/run_task.h"

#include <gtest/gtest.h>

namespace velmora::test {
namespace {

using namespace http;
using namespace std::chrono_literals;

// The local server with one behaviour per path.
class LocalWebServer : public LocalHttpServer {
public:
    // The target has to match exactly. A path that is not in the list falls through to the silent
    // answer, so a mistyped one ends as a time-out and not as a 404.
    LocalWebServer() {
        setHandler([](const RecordedRequest& request) {
            const QByteArray& path = request.target;
            // Header names may be written in either case, so the head goes back in lower case.
            // Values are lowered with it, and the expected strings must be too.
            if (path == "/echo-headers")
                return plain(200, request.head.toLower());
            if (path == "/feed")
                return plain(200, R"([{"version":"2.0.1"}])");
            // Location holds a path only, so the client has to resolve it against the address it
            // asked.
            if (path == "/moved")
                return FakeReply{302, {}, {{"Location", "/feed"}}};
            if (path == "/missing")
                return plain(404, "nope");
            if (path == "/refused")
                return plain(400, R"({"error":"bad"})");
            // The cap test relies on this size: a cap of 1000 is passed, one of 10000 is just met.
            if (path == "/big")
                return plain(200, QByteArray(10000, 'x'));
            if (path == "/truncated")
                return FakeReply::truncated();
            if (path == "/endless")
                return FakeReply::endless();
            return FakeReply::silent(); // "/silent" never answers
        });
    }

private:
    static FakeReply plain(int status, const QByteArray& body) { return {status, body, {}}; }
};

// Other exceptions pass through and end the test. When nothing is thrown the failure is already
// recorded, so the kind returned last cannot let a test that expects unreachable pass.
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

    // A 404 comes back as a response with its body; only ok() tells it from a success.
    const HttpResponse missing = runTask(client.get({server.url(QStringLiteral("/missing"))}), 10s);
    EXPECT_EQ(missing.status, 404);
    EXPECT_FALSE(missing.ok());
    EXPECT_EQ(missing.body, QByteArray("nope"));
}

TEST(NetworkHttpClient, AnErrorStatusWithABodyIsAnAnswer) {
    LocalWebServer server;
    NetworkHttpClient client;
    // Were the 400 thrown as an error, runTask would throw here and the body, which holds the
    // server's reason, would be lost.
    const HttpResponse refused = runTask(client.get({server.url(QStringLiteral("/refused"))}), 10s);
    EXPECT_EQ(refused.status, 400);
    EXPECT_EQ(refused.body, QByteArray(R"({"error":"bad"})"));
}

TEST(NetworkHttpClient, SendsTheRequestHeaders) {
    LocalWebServer server;
    NetworkHttpClient client;
    HttpRequest request{server.url(QStringLiteral("/echo-headers"))};
    request.headers = {{"Accept", "application/json"}, {"Cache-Control", "no-cache"}};
    const QByteArray seen = runTask(client.get(request), 10s).body;
    // The line end is part of the text looked for, so the value must match to its last character.
    EXPECT_TRUE(seen.contains("accept: application/json\r\n")) << seen.toStdString();
    EXPECT_TRUE(seen.contains("cache-control: no-cache\r\n")) << seen.toStdString();
}

TEST(NetworkHttpClient, StopsAtTheByteCapWhetherTheLengthIsDeclaredOrNot) {
    LocalWebServer server;
    NetworkHttpClient client;
    EXPECT_EQ(failureOf(client, {server.url(QStringLiteral("/big")), 5s, 1000}),
              HttpError::Kind::bodyTooLarge);
    // An endless body has no total to compare beforehand, so only counting the bytes as they
    // arrive can stop it.
    EXPECT_EQ(failureOf(client, {server.url(QStringLiteral("/endless")), 5s, 4096}),
              HttpError::Kind::bodyTooLarge);
    // Exactly at the cap is allowed.
    EXPECT_EQ(runTask(client.get({server.url(QStringLiteral("/big")), 5s, 10000}), 10s).body.size(),
              10000);
}

TEST(NetworkHttpClient, GivesUpAtItsOwnTimeOut) {
    LocalWebServer server;
    NetworkHttpClient client;
    // Both to a server that never answers: the one sent first waits far longer. The other gives
    // up at its own time-out while the first still waits, not at one the two share.
    const QCoro::Task<HttpResponse> patient =
        client.get({server.url(QStringLiteral("/silent")), 10min});
    // A QCoro task starts when it is called, so the patient request is already on its way before
    // this one is sent.
    EXPECT_EQ(failureOf(client, {server.url(QStringLiteral("/silent")), 300ms}),
              HttpError::Kind::timedOut);
    EXPECT_FALSE(patient.isReady()) << "the request with the longer time-out ended first";
}

TEST(NetworkHttpClient, RefusesAddressesThatAreNotWebAddressesAndReportsUnreachableHosts) {
    NetworkHttpClient client;
    // No server runs yet: three wrong schemes and a text without one must fail by themselves, with
    // the same kind as a host that cannot be reached.
    for (const char* url : {"file:///etc/passwd", "qrc:/assets/branding/velmora_app_icon.png",
                            "ftp://example.com/a", "not a url"})
        EXPECT_EQ(failureOf(client, {QUrl(QString::fromLatin1(url))}), HttpError::Kind::unreachable)
            << url;

    LocalWebServer server;
    // An answer that breaks off is a failure, not a shorter body.
    EXPECT_EQ(failureOf(client, {server.url(QStringLiteral("/truncated"))}),
              HttpError::Kind::unreachable);

    EXPECT_EQ(failureOf(client, {LocalHttpServer::unreachableUrl(QStringLiteral("/"))}),
              HttpError::Kind::unreachable);
}

TEST(ScriptedHttpClient, AnswersFromItsTableAndAppliesTheCap) {
    ScriptedHttpClient client;
    const QUrl feed(QStringLiteral("https://velmora.app/downloads/releases.json"));
    client.responses.insert(feed, {200, "[]", feed});
    EXPECT_EQ(runTask(client.get({feed})).body, QByteArray("[]"));
    // The table's body "[]" has two bytes, one more than this cap allows.
    EXPECT_EQ(failureOf(client, {feed, 1s, 1}), HttpError::Kind::bodyTooLarge);
    EXPECT_EQ(failureOf(client, {QUrl(QStringLiteral("https://velmora.app/other"))}),
              HttpError::Kind::unreachable);
    // The two failed requests are recorded as well as the one that was answered.
    EXPECT_EQ(client.requests.size(), 3);
}

} // namespace
} // namespace velmora::test
