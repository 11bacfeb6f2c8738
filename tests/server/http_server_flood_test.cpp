// Floods of connections from a few or many addresses against the gateway's HTTP server, at a size
// the tests can afford (a table of 300 places): sockets that never send, heads or bodies that come
// a byte at a time, kept-alive connections never used again, and a burst from one address. A
// bystander of another address is served throughout, a school's phones in use keep their
// connections, and every caller the server turns away is told so (503 with Retry-After). The tests
// need 1,200 open files.
#include "http_server.h"
#include "tests/server/loopback_socket.h"
#include "tests/support/wait_until.h"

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
using Clock = std::chrono::steady_clock;
using test::LoopbackSocket;

const std::string kRequest = "GET / HTTP/1.1\r\nHost: x\r\nConnection: close\r\n\r\n";
const std::string kKeptAlive = "GET / HTTP/1.1\r\nHost: x\r\n\r\n";
// A whole head announcing a body that then comes a byte at a time.
const std::string kSlowBodyHead = "POST / HTTP/1.1\r\nHost: x\r\nContent-Length: 100000\r\n\r\n";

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

// The n-th address of a flood: 127.1.10.1 and on, 250 to a block.
std::string floodAddress(int n) {
    return "127.1." + std::to_string(10 + n / 250) + "." + std::to_string(n % 250 + 1);
}

// A server with 300 places, 150 per address, that answers every request 200. No deadline of a
// connection comes during a test (however slow the machine): a connection the server ends has
// lost its place, or was cut off for sending too slowly under pressure.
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
        // Fewer than a flood has beyond the places, about the gateway's own share of its places:
        // past them the oldest is answered at once, and comes straight back.
        limits.maxRefused = 64;
        limits.firstByteSeconds = 120;
        limits.headSeconds = 120;
        limits.bodySeconds = 120;
        limits.idleSeconds = 120;
        return limits;
    }

    bool listening() const { return listening_; }
    int port() const { return server_.port(); }

private:
    HttpServer server_;
    bool listening_ = false;
    std::thread thread_;
};

// How a flood's connections hold their places: silent ones never send; slow heads send a request
// head a byte at a time that never ends; slow bodies send a whole head, then its body a byte at a
// time (one a second); kept-alive ones make one request and never use the connection again.
enum class Kind { Silent, SlowHead, SlowBody, KeptAlive };

// Connections from each of `addresses` that hold the server's places as an attacker would: each is
// opened again as soon as the server closes it. Counts the connections the server ended and those
// it ended without an answer (a kept-alive one that had its answer may end quietly).
class Flood {
public:
    Flood(int port, int addresses, int perAddress, Kind kind)
        : port_(port)
        , kind_(kind) {
        for (int a = 0; a < addresses; ++a) {
            for (int i = 0; i < perAddress; ++i)
                sockets_.push_back(open(floodAddress(a)));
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
        Held held{address, std::make_unique<LoopbackSocket>(port_, address), {}, 0};
        if (kind_ == Kind::KeptAlive)
            held.socket->send(kKeptAlive);
        else if (kind_ == Kind::SlowBody)
            held.socket->send(kSlowBodyHead);
        return held;
    }

    void run() {
        const std::string head = "GET / HTTP/1.1\r\nHost: x\r\nX-Slow: ";
        auto nextByte = Clock::now();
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
                const bool refused = said.rfind("HTTP/1.1 503 ", 0) == 0 &&
                                     said.find("\r\nRetry-After: 2\r\n") != std::string::npos;
                const bool served = kind_ == Kind::KeptAlive && said.rfind("HTTP/1.1 200 ", 0) == 0;
                if (!refused && !served)
                    ++unanswered_;
                sockets_[i] = open(sockets_[i].address);
            }
            const bool slow = kind_ == Kind::SlowHead || kind_ == Kind::SlowBody;
            if (slow && Clock::now() >= nextByte) {
                nextByte += 1s;
                for (Held& held : sockets_) {
                    const bool inHead = kind_ == Kind::SlowHead && held.sent < head.size();
                    const char byte = inHead ? head[held.sent] : 'a';
                    ::send(held.socket->descriptor(), &byte, 1, MSG_NOSIGNAL | MSG_DONTWAIT);
                    ++held.sent;
                }
            }
        }
    }

    const int port_;
    const Kind kind_;
    std::vector<Held> sockets_;
    std::atomic<int> ended_{0};
    std::atomic<int> unanswered_{0};
    std::atomic<bool> stop_{false};
    std::thread thread_;
};

// Requests from an address of its own, each on a new connection, spaced as a person's clicks
// (one every 100 ms or so) while the flood goes on; how many were answered 200.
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
    Kind kind;
    // Every connection that ends was answered: none is cut off for its pace.
    bool everyEndAnswered;
};

void PrintTo(const FloodShape& shape, std::ostream* out) {
    *out << shape.name;
}

class HttpServerFloodTest : public ::testing::TestWithParam<FloodShape> {};

TEST_P(HttpServerFloodTest, ABystanderIsServedAndEveryCallerTurnedAwayIsAnswered) {
    const FloodShape shape = GetParam();
    if (!enoughOpenFiles())
        GTEST_SKIP() << "the test needs 1,200 open files";
    HttpLimits limits = RunningServer::floodLimits();
    // Slow bodies are not cut off for their pace during the test: only giving way lets the
    // bystander in.
    limits.slowBodyGraceSeconds = 120;
    RunningServer server(limits);
    ASSERT_TRUE(server.listening());
    Flood flood(server.port(), shape.addresses, shape.perAddress, shape.kind);
    // The bystander's first connection is taken after every one of the flood's (the queue of
    // new connections is served in order): the places are all taken by then.
    EXPECT_EQ(bystanderServed(server.port(), 20), 20);
    EXPECT_GT(flood.ended(), 0) << "some of the flood gave way";
    if (shape.everyEndAnswered)
        EXPECT_EQ(flood.unanswered(), 0) << "of " << flood.ended() << " ended";
}

INSTANTIATE_TEST_SUITE_P(
    Floods, HttpServerFloodTest,
    ::testing::Values(
        FloodShape{"SilentFromFiveAddresses", 5, 80, Kind::Silent, true},
        FloodShape{"SilentFromFiftyAddresses", 50, 8, Kind::Silent, true},
        // Heads that come too slowly are cut off without a word.
        FloodShape{"SlowHeadsFromFiftyAddresses", 50, 8, Kind::SlowHead, false},
        FloodShape{"SlowBodiesFromFiveAddresses", 5, 80, Kind::SlowBody, true},
        FloodShape{"SlowBodiesFromFiftyAddresses", 50, 8, Kind::SlowBody, true},
        // More addresses than places, each holding one.
        FloodShape{"OneSilentSocketEachFromManyAddresses", 400, 1, Kind::Silent, true},
        FloodShape{"OneKeptAliveConnectionEachFromManyAddresses", 400, 1, Kind::KeptAlive, true}),
    [](const auto& info) { return std::string(info.param.name); });

// A school's phones behind one address keep their connections open and use them in turn, one
// request every 0.2 s (each phone waits 4 s between its requests, longer than the flood's
// connections that gave way wait before they come back), while many addresses each open two
// kept-alive connections they never use again, more than there are places left. The phones'
// connections are never the ones closed, and each of their requests is answered 200 on its own
// connection; the flood's give way among themselves.
TEST(HttpServerPhonesTest, PhonesInUseKeepTheirConnectionsUnderAFloodOfIdleOnes) {
    constexpr size_t kPhones = 20;
    if (!enoughOpenFiles())
        GTEST_SKIP() << "the test needs 1,200 open files";
    RunningServer server;
    ASSERT_TRUE(server.listening());
    std::vector<std::unique_ptr<LoopbackSocket>> phones;
    for (size_t i = 0; i < kPhones; ++i) {
        phones.push_back(std::make_unique<LoopbackSocket>(server.port(), "127.1.4.1"));
        ASSERT_EQ(phones.back()->exchange(kKeptAlive), 200) << "phone " << i;
    }
    size_t asked = 0;
    int served = 0;
    const auto useThePhones = [&] {
        const size_t phone = asked++ % kPhones;
        const int status = phones[phone]->exchange(kKeptAlive, 30s);
        served += status == 200 ? 1 : 0;
        EXPECT_EQ(status, 200) << "phone " << phone << ", request " << asked;
        std::this_thread::sleep_for(200ms); // a person's pace, not a wait for the server
    };
    // Each phone has carried a request since the flood's connections came.
    for (size_t i = 0; i < kPhones; ++i)
        useThePhones();
    Flood flood(server.port(), 160, 2, Kind::KeptAlive);
    // The phones go on while the flood takes every place left and its connections give way to
    // one another's.
    EXPECT_TRUE(test::waitUntil(
        [&] {
            useThePhones();
            return flood.ended() >= 200;
        },
        60s))
        << flood.ended() << " of the flood gave way";
    for (size_t i = 0; i < 2 * kPhones; ++i)
        useThePhones();
    EXPECT_EQ(served, static_cast<int>(asked));
    EXPECT_EQ(flood.unanswered(), 0) << "of " << flood.ended() << " ended";
}

// Far more connections from one address at once than it may hold, and more refused at once than
// the server keeps waiting for their requests: each is served or answered 503, none closed without
// a word. The requests keep their connections open, as browsers do.
TEST(HttpServerBurstTest, EveryConnectionOfABurstIsServedOrAnswered503) {
    constexpr int kBurst = 200;
    if (!enoughOpenFiles())
        GTEST_SKIP() << "the test needs 1,200 open files";
    HttpLimits limits = RunningServer::floodLimits();
    limits.maxRefused = 8; // far fewer than are refused at once
    RunningServer server(limits);
    ASSERT_TRUE(server.listening());
    std::vector<std::unique_ptr<LoopbackSocket>> burst;
    for (int i = 0; i < kBurst; ++i) {
        burst.push_back(std::make_unique<LoopbackSocket>(server.port(), "127.1.2.1"));
        ASSERT_TRUE(burst.back()->connected()) << i;
    }
    // Beyond the address's places and the refusals kept waiting, the server lets the rest hear
    // from it at once: then it has taken every connection of the burst. A socket heard from is
    // watched no more (it would make every later poll return at once).
    const size_t atOnce = kBurst - limits.maxConnectionsPerAddress - limits.maxRefused;
    std::vector<pollfd> sockets;
    for (const auto& socket : burst)
        sockets.push_back({socket->descriptor(), POLLIN, 0});
    size_t heard = 0;
    const auto until = Clock::now() + 60s;
    while (heard < atOnce && Clock::now() < until) {
        if (::poll(sockets.data(), sockets.size(), 100) <= 0)
            continue;
        for (pollfd& socket : sockets) {
            if (socket.revents != 0) {
                ++heard;
                socket.fd = -1;
            }
        }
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

// What comes a byte at a time: the rest of a head, or a body after a whole head.
struct SlowPart {
    const char* name;
    std::string start;
};

void PrintTo(const SlowPart& part, std::ostream* out) {
    *out << part.name;
}

class HttpServerSlowTest : public ::testing::TestWithParam<SlowPart> {};

// While three quarters of the places are taken, a head or a body that comes a few bytes a second
// is cut off once it has had its first seconds, long before its deadline; before that, it may take
// its time.
TEST_P(HttpServerSlowTest, UnderPressureWhatComesTooSlowlyIsCutOffEarly) {
    if (!enoughOpenFiles())
        GTEST_SKIP() << "the test needs 1,200 open files";
    RunningServer server;
    ASSERT_TRUE(server.listening());
    LoopbackSocket slow(server.port(), "127.1.3.1");
    ASSERT_TRUE(slow.send(GetParam().start));
    // Twice the grace at ten bytes a second: a rate far below the floor, and still open.
    const HttpLimits limits = RunningServer::floodLimits();
    const auto grace =
        Clock::now() + 2 * std::chrono::seconds(
                               std::max(limits.slowHeadGraceSeconds, limits.slowBodyGraceSeconds));
    while (Clock::now() < grace) {
        ASSERT_TRUE(slow.send("X"));
        ASSERT_FALSE(slow.closedWithin(100ms)) << "cut off without pressure";
    }
    std::vector<std::unique_ptr<LoopbackSocket>> silent;
    for (int i = 0; i < 240; ++i)
        silent.push_back(
            std::make_unique<LoopbackSocket>(server.port(), i % 2 ? "127.1.3.2" : "127.1.3.3"));
    const auto deadline = Clock::now() + 60s;
    bool cut = false;
    while (!cut && Clock::now() < deadline)
        cut = !slow.send("X") || slow.closedWithin(100ms);
    EXPECT_TRUE(cut) << "its own deadline is minutes away";
}

INSTANTIATE_TEST_SUITE_P(Parts, HttpServerSlowTest,
                         ::testing::Values(SlowPart{"Head", "GET / HTTP/1.1\r\n"},
                                           SlowPart{"Body", kSlowBodyHead}),
                         [](const auto& info) { return std::string(info.param.name); });

} // namespace
} // namespace velmora::gateway
