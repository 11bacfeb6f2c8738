// Floods of connections from a few or many addresses against the gateway's HTTP server, at a size
// the tests can afford (a table of 300 places): sockets that never send, heads that come a byte at
// a time, and a burst from one address. A bystander of another address is served throughout, and
// every caller the server turns away is told so (503 with Retry-After). The tests need 1,200 open
// files.
#include "http_server.h"
#include "tests/server/loopback_socket.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <gmock/gmock.h>
#include <memory>
#include <poll.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <thread>

namespace velmora::gateway {
namespace {

using namespace std::chrono_literals;
using test::LoopbackSocket;

const std::string kRequest = "GET / HTTP/1.1\r\nHost: x\r\nConnection: close\r\n\r\n";

// A flood's sockets at both ends, the server's places and refusals and some to spare: the soft
// limit is raised to the hard one.
bool enoughOpenFiles() {
    constexpr rlim_t kNeeded = 1200;
    rlimit files{};
    ::getrlimit(RLIMIT_NOFILE, &files);
    files.rlim_cur = files.rlim_max;
    ::setrlimit(RLIMIT_NOFILE, &files);
    return files.rlim_cur == RLIM_INFINITY || files.rlim_cur >= kNeeded;
}

// A server with 300 places, 150 per address, that answers every request 200. No deadline of a
// connection comes during a test (however slow the machine): a connection the server ends has
// lost its place.
class RunningServer {
public:
    explicit RunningServer(HttpLimits limits = floodLimits())
        : server_([](const HttpRequest&, HttpResponse& response) { response.json(200, "{}"); },
                  limits) {
        listening_ = server_.listen("127.0.0.1", 0);
        thread_ = std::thread([this] { server_.run(); });
    }
    ~RunningServer() {
        server_.stop();
        thread_.join();
    }

    static HttpLimits floodLimits() {
        HttpLimits limits;
        limits.workers = 2;
        limits.maxConnections = 300;
        limits.maxConnectionsPerAddress = 150;
        limits.maxRefused = 8; // far fewer than are refused at once
        limits.firstByteSeconds = 120;
        limits.headSeconds = 120;
        return limits;
    }

    bool listening() const { return listening_; }
    int port() const { return server_.port(); }

private:
    HttpServer server_;
    bool listening_ = false;
    std::thread thread_;
};

// Connections from each of `addresses` that hold the server's places as an attacker would: each is
// opened again as soon as the server closes it. Silent ones never send; slow ones send a request
// head a byte at a time, one every 100 ms, that never ends. Counts the connections the server
// ended and those it ended without an answer.
class Flood {
public:
    Flood(int port, int addresses, int perAddress, bool slow)
        : port_(port)
        , slow_(slow) {
        for (int a = 0; a < addresses; ++a) {
            for (int i = 0; i < perAddress; ++i)
                sockets_.push_back(open("127.1.0." + std::to_string(a + 1)));
        }
        thread_ = std::thread([this] { run(); });
    }
    ~Flood() {
        stop_ = true;
        thread_.join();
    }

    int ended() const { return ended_; }
    int unanswered() const { return unanswered_; }

private:
    struct Held {
        std::string address;
        std::unique_ptr<LoopbackSocket> socket;
        std::string received;
        size_t sent = 0;
    };

    Held open(const std::string& address) {
        return Held{address, std::make_unique<LoopbackSocket>(port_, address), {}, 0};
    }

    void run() {
        const std::string head = "GET / HTTP/1.1\r\nHost: x\r\nX-Slow: ";
        auto nextByte = std::chrono::steady_clock::now();
        while (!stop_) {
            std::vector<pollfd> watched;
            for (const Held& held : sockets_)
                watched.push_back({held.socket->descriptor(), POLLIN, 0});
            ::poll(watched.data(), watched.size(), 20);
            for (size_t i = 0; i < sockets_.size(); ++i) {
                if (watched[i].revents == 0)
                    continue;
                char chunk[4096];
                const ssize_t got = ::recv(watched[i].fd, chunk, sizeof chunk, MSG_DONTWAIT);
                if (got > 0) {
                    sockets_[i].received.append(chunk, static_cast<size_t>(got));
                    continue;
                }
                const std::string& said = sockets_[i].received;
                if (!sockets_[i].socket->connected()) { // never reached the server
                    sockets_[i] = open(sockets_[i].address);
                    continue;
                }
                ++ended_;
                if (said.rfind("HTTP/1.1 503 ", 0) != 0 ||
                    said.find("\r\nRetry-After: 2\r\n") == std::string::npos)
                    ++unanswered_;
                sockets_[i] = open(sockets_[i].address);
            }
            if (slow_ && std::chrono::steady_clock::now() >= nextByte) {
                nextByte += 100ms;
                for (Held& held : sockets_) {
                    const char byte = held.sent < head.size() ? head[held.sent] : 'a';
                    ::send(held.socket->descriptor(), &byte, 1, MSG_NOSIGNAL | MSG_DONTWAIT);
                    ++held.sent;
                }
            }
        }
    }

    const int port_;
    const bool slow_;
    std::vector<Held> sockets_;
    std::atomic<int> ended_{0};
    std::atomic<int> unanswered_{0};
    std::atomic<bool> stop_{false};
    std::thread thread_;
};

// Requests from an address of its own, each on a new connection, one every 100 ms or so while the
// flood goes on; how many were answered 200.
int bystanderServed(int port, int requests) {
    int served = 0;
    for (int i = 0; i < requests; ++i) {
        LoopbackSocket socket(port, "127.1.1.1");
        served += socket.exchange(kRequest, 30s) == 200 ? 1 : 0;
        std::this_thread::sleep_for(100ms);
    }
    return served;
}

struct FloodShape {
    const char* name;
    int addresses;
    int perAddress;
    bool slow;
};

void PrintTo(const FloodShape& shape, std::ostream* out) {
    *out << shape.name;
}

class HttpServerFloodTest : public ::testing::TestWithParam<FloodShape> {};

TEST_P(HttpServerFloodTest, ABystanderIsServedAndEveryCallerTurnedAwayIsAnswered) {
    const FloodShape shape = GetParam();
    if (!enoughOpenFiles())
        GTEST_SKIP() << "the test needs 1,200 open files";
    RunningServer server;
    ASSERT_TRUE(server.listening());
    Flood flood(server.port(), shape.addresses, shape.perAddress, shape.slow);
    // The bystander's first connection is taken after every one of the flood's (the queue of
    // new connections is served in order): the places are all taken by then.
    EXPECT_EQ(bystanderServed(server.port(), 20), 20);
    EXPECT_GT(flood.ended(), 0) << "some of the flood gave way";
    if (!shape.slow) // heads that come too slowly are cut off without a word
        EXPECT_EQ(flood.unanswered(), 0) << "of " << flood.ended() << " ended";
}

INSTANTIATE_TEST_SUITE_P(Floods, HttpServerFloodTest,
                         ::testing::Values(FloodShape{"SilentFromFiveAddresses", 5, 80, false},
                                           FloodShape{"SilentFromFiftyAddresses", 50, 8, false},
                                           FloodShape{"SlowHeadsFromFiftyAddresses", 50, 8, true}),
                         [](const auto& info) { return std::string(info.param.name); });

// Far more connections from one address at once than it may hold, and more refused at once than
// the server keeps waiting for their requests: each is served or answered 503, none closed without
// a word. The requests keep their connections open, as browsers do.
TEST(HttpServerBurstTest, EveryConnectionOfABurstIsServedOrAnswered503) {
    constexpr int kBurst = 200;
    if (!enoughOpenFiles())
        GTEST_SKIP() << "the test needs 1,200 open files";
    const HttpLimits limits = RunningServer::floodLimits();
    RunningServer server(limits);
    ASSERT_TRUE(server.listening());
    std::vector<std::unique_ptr<LoopbackSocket>> burst;
    for (int i = 0; i < kBurst; ++i) {
        burst.push_back(std::make_unique<LoopbackSocket>(server.port(), "127.1.2.1"));
        ASSERT_TRUE(burst.back()->connected()) << i;
    }
    // Beyond the address's places and the refusals kept waiting, the server lets the rest hear
    // from it at once: then it has taken every connection of the burst.
    const size_t atOnce = kBurst - limits.maxConnectionsPerAddress - limits.maxRefused;
    std::vector<pollfd> sockets;
    for (const auto& socket : burst)
        sockets.push_back({socket->descriptor(), POLLIN, 0});
    // A poll returns at once while any socket has something to read: the wait is bounded in time.
    size_t heard = 0;
    const auto until = std::chrono::steady_clock::now() + 30s;
    while (heard < atOnce && std::chrono::steady_clock::now() < until) {
        ::poll(sockets.data(), sockets.size(), 100);
        heard = std::count_if(sockets.begin(), sockets.end(),
                              [](const pollfd& socket) { return socket.revents != 0; });
        if (heard < atOnce)
            std::this_thread::sleep_for(10ms);
    }
    ASSERT_GE(heard, atOnce);

    for (auto& socket : burst)
        socket->send("GET / HTTP/1.1\r\nHost: x\r\n\r\n");
    int served = 0;
    int refused = 0;
    for (auto& socket : burst) {
        const int status = socket->exchange("", 30s);
        served += status == 200 ? 1 : 0;
        if (status == 503) {
            ++refused;
            EXPECT_THAT(socket->reply(), testing::HasSubstr("\r\nRetry-After: 2\r\n"));
        }
    }
    EXPECT_EQ(served, 150) << "the address's places";
    EXPECT_EQ(refused, 50);
}

// While three quarters of the places are taken, a head that comes a few bytes a second is cut off
// once it has had its first seconds, long before its deadline; before that, it may take its time.
TEST(HttpServerSlowHeadTest, UnderPressureASlowHeadIsCutOffEarly) {
    if (!enoughOpenFiles())
        GTEST_SKIP() << "the test needs 1,200 open files";
    RunningServer server;
    ASSERT_TRUE(server.listening());
    LoopbackSocket slow(server.port(), "127.1.3.1");
    ASSERT_TRUE(slow.send("GET / HTTP/1.1\r\n"));
    // Twice the grace at ten bytes a second: a rate far below the floor, and still open.
    for (int i = 0; i < 40; ++i) {
        ASSERT_TRUE(slow.send("X"));
        ASSERT_FALSE(slow.closedWithin(100ms)) << "cut off without pressure";
    }
    std::vector<std::unique_ptr<LoopbackSocket>> silent;
    for (int i = 0; i < 240; ++i)
        silent.push_back(
            std::make_unique<LoopbackSocket>(server.port(), i % 2 ? "127.1.3.2" : "127.1.3.3"));
    bool cut = false;
    for (int i = 0; i < 300 && !cut; ++i)
        cut = !slow.send("X") || slow.closedWithin(100ms);
    EXPECT_TRUE(cut) << "the head's own deadline is minutes away";
}

} // namespace
} // namespace velmora::gateway
