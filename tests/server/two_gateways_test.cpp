// Two gateways on the test backend's one database, as a school that outgrows one machine runs them
// behind a balancer: sessions, sign-in failures and request limits live in the database, so what
// one gateway grants, counts or ends holds at the other.
#include "tests/server/raw_http.h"
#include "tests/support/test_backend.h"
#include "tests/support/test_paths.h"

#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <arpa/inet.h>
#include <gmock/gmock.h>
#include <latch>
#include <map>
#include <netinet/in.h>
#include <nlohmann/json.hpp>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>

namespace velmora::test {
namespace {

// A port no one listens on at this moment.
int freePort() {
    // Close-on-exec keeps this descriptor from being inherited by a child process started while it
    // is open.
    const int probe = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in address{};
    // The zero-initialised sin_port asks the kernel to choose a free port on bind, and getsockname
    // then reads back which one it chose. If either call fails, port stays 0.
    address.sin_family = AF_INET;
    ::inet_pton(AF_INET, "127.0.0.1", &address.sin_addr);
    socklen_t size = sizeof address;
    int port = 0;
    if (::bind(probe, reinterpret_cast<sockaddr*>(&address), size) == 0 &&
        ::getsockname(probe, reinterpret_cast<sockaddr*>(&address), &size) == 0)
        port = ntohs(address.sin_port);
    ::close(probe);
    return port;
}

// A second gateway process with the test backend's settings (its database, keys and token secret)
// on a port of its own; stopped when it goes.
class SecondGateway {
public:
    // Failure isn't thrown: port_ stays 0 when the settings can't be read or copied, or when no
    // attempt succeeds, and the test must check port() before using it. Each attempt takes a new
    // port and rewrites the whole settings file.
    SecondGateway() {
        QFile settings(TestBackend::get().dataDir + QStringLiteral("/settings"));
        if (!settings.open(QIODevice::ReadOnly))
            return;
        const QList<QByteArray> lines = settings.readAll().split('\n');
        // Another program may take the free port before the gateway does: a few ports are tried.
        for (int attempt = 0; attempt < 5 && port_ == 0; ++attempt) {
            const int port = freePort();
            QFile copy(dir_.path() + QStringLiteral("/settings"));
            if (!copy.open(QIODevice::WriteOnly | QIODevice::Truncate))
                return;
            // Only the line with the backend's own URL is replaced; the others are copied
            // unchanged, so both gateways share the same database and keys.
            for (const QByteArray& line : lines) {
                copy.write(line.startsWith("VELMORA_BACKEND_URL=")
                               ? "VELMORA_BACKEND_URL=http://127.0.0.1:" + QByteArray::number(port)
                               : line);
                copy.write("\n");
            }
            // Closing flushes the file, which must be complete before the new process reads it.
            copy.close();
            if (start())
                port_ = port;
        }
    }

    // Asks the process to end and gives it up to ten seconds, so that it is normally gone before
    // its data directory is deleted.
    ~SecondGateway() {
        process_.terminate();
        process_.waitForFinished(10000);
    }

    int port() const { return port_; }

private:
    // True once the gateway says it listens; false when it ended first (its port was taken).
    bool start() {
        // With both channels merged, the "listening" message is found whether it is written to
        // standard output or standard error.
        process_.setProcessChannelMode(QProcess::MergedChannels);
        process_.start(buildPath(QStringLiteral(VELMORA_GATEWAY_BIN)),
                       {QStringLiteral("--data"), dir_.path(), QStringLiteral("--workers"),
                        QStringLiteral("4")});
        QByteArray output;
        // Output is gathered across reads because the word may arrive in pieces. The wait fails
        // when the process ends or stays silent for 30 seconds, which also ends the loop.
        while (!output.contains("listening") && process_.waitForReadyRead(30000))
            output += process_.readAll();
        if (output.contains("listening"))
            return true;
        // The ended process must be finished as far as QProcess knows before the next attempt can
        // start it again.
        process_.waitForFinished(10000);
        return false;
    }

    // Declared before process_ and therefore destroyed after it: the directory outlives the
    // process that uses it.
    QTemporaryDir dir_;
    QProcess process_;
    int port_ = 0;
};

// Only builds the request text and sends nothing, so the same request can go to either gateway and
// from a chosen address.
std::string signIn(const std::string& email, const std::string& password) {
    return rawRequest("POST", "/auth/v1/token?grant_type=password",
                      "Content-Type: application/json\r\n",
                      nlohmann::json({{"email", email}, {"password", password}}).dump());
}

std::string refresh(const std::string& token) {
    return rawRequest("POST", "/auth/v1/token?grant_type=refresh_token",
                      "Content-Type: application/json\r\n",
                      nlohmann::json({{"refresh_token", token}}).dump());
}

std::string withBearer(const std::string& method, const std::string& path,
                       const std::string& token) {
    return rawRequest(method, path, "Authorization: Bearer " + token + "\r\n");
}

TEST(TwoGatewaysTest, SessionsLockOutsAndRateLimitsHoldAcrossGatewaysOnOneDatabase) {
    const SecondGateway second;
    ASSERT_NE(second.port(), 0) << "the second gateway did not start";
    const int first = 0; // the test backend's own gateway
    // The address argument is the loopback address the caller connects from. Sections that run
    // into a limit pass a fresh one, so their counts don't mix with those of other requests.
    const auto at = [](int port, const std::string& request,
                       const std::string& address = "127.0.0.1") {
        return rawExchange(request, address, std::chrono::seconds(30), port);
    };

    {
        SCOPED_TRACE("a session begun at one gateway is known at the other and ended at both");
        const QString email = TestBackend::uniqueEmail("two-gateways");
        const QString userId = TestBackend::get().createUser(email, "secret-1");
        const RawReply begun = at(first, signIn(email.toStdString(), "secret-1"));
        ASSERT_EQ(begun.status, 200) << begun.body;
        const auto session = nlohmann::json::parse(begun.body);
        const std::string access = session["access_token"];

        const RawReply user = at(second.port(), withBearer("GET", "/auth/v1/user", access));
        ASSERT_EQ(user.status, 200) << user.body;
        EXPECT_EQ(nlohmann::json::parse(user.body)["id"], userId.toStdString());
        // The session is renewed at the second gateway though the first one issued its refresh
        // token, and the new access token is then used at the first.
        const RawReply renewed = at(second.port(), refresh(session["refresh_token"]));
        ASSERT_EQ(renewed.status, 200) << renewed.body;
        const auto next = nlohmann::json::parse(renewed.body);
        EXPECT_EQ(at(first, withBearer("GET", "/auth/v1/user", next["access_token"])).status, 200);

        // Signing out uses the older access token, yet it ends the whole session: the refresh
        // token from the later renewal is refused too.
        EXPECT_EQ(at(second.port(), withBearer("POST", "/auth/v1/logout", access)).status, 204);
        EXPECT_EQ(at(first, withBearer("GET", "/auth/v1/user", access)).status, 403);
        EXPECT_EQ(at(first, refresh(next["refresh_token"])).status, 400);
    }
    {
        SCOPED_TRACE("sign-in failures counted at either gateway lock the caller out at both");
        const QString email = TestBackend::uniqueEmail("two-gateways-guessed");
        TestBackend::get().createUser(email, "secret-1");
        const std::string caller = freshLoopbackAddress();
        // Attempts 0, 2 and 4 go to the first gateway and 1 and 3 to the second. Neither sees five
        // failures by itself, so the 429 that follows needs a shared count.
        for (int i = 0; i < 5; ++i)
            EXPECT_EQ(
                at(i % 2 == 0 ? first : second.port(), signIn(email.toStdString(), "wrong"), caller)
                    .status,
                400)
                << "failure " << i + 1;
        const RawReply locked = at(first, signIn(email.toStdString(), "wrong"), caller);
        EXPECT_EQ(locked.status, 429);
        EXPECT_FALSE(locked.header("Retry-After").empty());
        // Even the right password is refused while the lock-out lasts, and at the gateway that
        // didn't answer the last failure.
        EXPECT_EQ(at(second.port(), signIn(email.toStdString(), "secret-1"), caller).status, 429);
    }
    {
        SCOPED_TRACE("sign-ups sent at once to both gateways stay within the address's limit");
        // The address is invalid on purpose: a request within the limit gets 400 and creates no
        // account, while one over it gets 429.
        const std::string signup =
            rawRequest("POST", "/auth/v1/signup", "Content-Type: application/json\r\n",
                       R"({"email":"not-an-address","password":"secret-1"})");
        const std::string caller = freshLoopbackAddress();
        constexpr int kRequests = 45;
        // Sized before the threads start, so each thread writes its own element without a lock.
        // The elements are read only after all threads are joined.
        std::vector<int> statuses(kRequests);
        std::latch ready(kRequests);
        std::vector<std::thread> threads;
        for (int i = 0; i < kRequests; ++i) {
            threads.emplace_back([&, i] {
                RawConnection connection(caller, i % 2 == 0 ? first : second.port());
                // Each thread connects first and waits here until all 45 are ready, so the
                // requests go out together and compete for the same count.
                ready.arrive_and_wait();
                connection.send(signup);
                statuses[static_cast<size_t>(i)] = connection.read(std::chrono::seconds(60)).status;
            });
        }
        for (auto& thread : threads)
            thread.join();
        std::map<int, int> counts;
        for (const int status : statuses)
            ++counts[status];
        // Even indexes send 23 requests to the first gateway and odd ones 22 to the second. With
        // separate counts both would stay under 30 and nothing would be refused; one shared count
        // lets exactly 30 through and refuses 15.
        EXPECT_EQ(counts, (std::map<int, int>{{400, 30}, {429, 15}}));
    }
}

} // namespace
} // namespace velmora::test
