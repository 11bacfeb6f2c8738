// The gateway's HTTP server on a port of its own, with a handler that answers or fails on demand:
// a handler's failure of any kind becomes a 500, header fields the parser cannot store are a
// 431, one address holds a few connections at most, a connection that sends nothing is closed,
// one address's slow requests leave workers and room in the queue for another's, and a reply made
// on another thread holds no worker.
#include "body_file.h"
#include "http_server.h"
#include "tests/server/loopback_socket.h"
#include "tests/support/wait_until.h"

#include <atomic>
#include <chrono>
#include <cstdio>
#include <fstream>
#include <future>
#include <gmock/gmock.h>
#include <memory>
#include <mutex>
#include <poll.h>
#include <stdexcept>
#include <sys/socket.h>
#include <thread>
#include <vector>

namespace velmora::gateway {
namespace {

using namespace std::chrono_literals;

using Socket = test::LoopbackSocket;

class HttpServerTest : public ::testing::Test {
protected:
    void SetUp() override {
        HttpLimits limits;
        limits.workers = 2;
        limits.maxConnectionsPerAddress = 3;
        limits.firstByteSeconds = 1;
        server_ = std::make_unique<HttpServer>(
            [](const HttpRequest& request, HttpResponse& response) {
                if (request.path == "/std")
                    throw std::runtime_error("a failing handler");
                if (request.path == "/other")
                    throw 42;
                response.json(200, "{}");
            },
            limits);
        ASSERT_TRUE(server_->listen("127.0.0.1", 0));
        port_ = server_->port();
        thread_ = std::thread([this] { server_->run(); });
    }

    void TearDown() override {
        server_->stop();
        thread_.join();
    }

    int get(const std::string& path, const std::string& fields = "",
            const char* source = "127.0.0.1") {
        Socket socket(port_, source);
        return socket.exchange("GET " + path + " HTTP/1.1\r\nHost: x\r\n" + fields +
                               "Connection: close\r\n\r\n");
    }

    std::unique_ptr<HttpServer> server_;
    int port_ = 0;
    std::thread thread_;
};

TEST_F(HttpServerTest, FailuresOfAnyKindEndOneRequestOnly) {
    struct Case {
        std::string path;
        std::string fields;
        int status;
    };
    const std::string longField = "X-Long: " + std::string(65536, 'a') + "\r\n";
    const std::vector<Case> cases = {
        {"/", "", 200},
        {"/std", "", 500},
        {"/other", "", 500},
        {"/", longField, 431},
        {"/", "X-" + std::string(70000, 'n') + ": 1\r\n", 431},
        {"/", "Cookie: " + std::string(33 * 1024, 'c') + "\r\n", 431},
        {"/", "Cookie: " + std::string(31 * 1024, 'c') + "\r\n", 200},
    };
    for (const auto& c : cases)
        EXPECT_EQ(get(c.path, c.fields), c.status) << c.path << " " << c.fields.substr(0, 20);
    EXPECT_EQ(get("/"), 200);
}

// A client that asks before sending its body gets the go-ahead, also on a connection whose
// previous request a worker has just answered.
TEST_F(HttpServerTest, AClientThatExpectsToContinueIsToldTo) {
    Socket socket(port_, "127.0.0.1");
    const std::string asking =
        "POST / HTTP/1.1\r\nHost: x\r\nExpect: 100-continue\r\nContent-Length: 2\r\n\r\n";
    for (int i = 0; i < 2; ++i) {
        EXPECT_EQ(socket.exchange(asking), 100) << "request " << i + 1;
        EXPECT_EQ(socket.exchange("{}"), 200) << "request " << i + 1;
    }
}

const std::string kKeptAlive = "GET / HTTP/1.1\r\nHost: x\r\n\r\n";

TEST_F(HttpServerTest, OneAddressHoldsAFewConnectionsAndSilentOnesAreClosed) {
    std::vector<std::unique_ptr<Socket>> held;
    for (int i = 0; i < 3; ++i)
        held.push_back(std::make_unique<Socket>(port_, "127.0.0.2"));
    Socket fourth(port_, "127.0.0.2");
    ASSERT_TRUE(fourth.connected());
    EXPECT_EQ(fourth.exchange(kKeptAlive), 503) << "over the address's share";
    EXPECT_THAT(fourth.reply(), testing::HasSubstr("\r\nRetry-After: 2\r\n"));
    EXPECT_TRUE(fourth.closedWithin(500ms));
    EXPECT_EQ(get("/", "", "127.0.0.3"), 200) << "another address";
    for (auto& socket : held)
        EXPECT_TRUE(socket->closedWithin(3s)) << "no first byte within a second";
    EXPECT_TRUE(test::waitUntil([&] { return get("/", "", "127.0.0.2") == 200; }, 10s))
        << "the places are given back";
}

// Phones behind one address keep their connections open between requests: when the address is
// full, one that waits for its next request gives its place to a new one (a worker may still be
// watching the others for a request that follows at once). A connection in the middle of a
// request never does: a caller beyond the share is then told to come back.
TEST_F(HttpServerTest, AKeptAliveConnectionGivesWayToANewOneOfItsFullAddress) {
    std::vector<std::unique_ptr<Socket>> phones;
    for (int i = 0; i < 3; ++i) {
        phones.push_back(std::make_unique<Socket>(port_, "127.0.0.4"));
        ASSERT_EQ(phones.back()->exchange(kKeptAlive), 200) << "phone " << i;
    }
    Socket next(port_, "127.0.0.4");
    EXPECT_EQ(next.exchange(kKeptAlive), 200) << "a new phone of the full address";
    size_t gaveWay = phones.size();
    ASSERT_TRUE(test::waitUntil(
        [&] {
            for (size_t i = 0; i < phones.size() && gaveWay == phones.size(); ++i)
                gaveWay = phones[i]->closedWithin(0ms) ? i : gaveWay;
            return gaveWay < phones.size();
        },
        10s))
        << "no phone gave way";
    for (size_t i = 0; i < phones.size(); ++i) {
        if (i != gaveWay)
            EXPECT_EQ(phones[i]->exchange(kKeptAlive), 200) << "phone " << i << " keeps its place";
    }

    std::vector<std::unique_ptr<Socket>> busy;
    for (int i = 0; i < 3; ++i) {
        busy.push_back(std::make_unique<Socket>(port_, "127.0.0.5"));
        busy.back()->send("GET / HTTP/1.1\r\n");
    }
    Socket beyond(port_, "127.0.0.5");
    EXPECT_EQ(beyond.exchange(kKeptAlive), 503) << "every place is in the middle of a request";
    EXPECT_THAT(beyond.reply(), testing::HasSubstr("\r\nRetry-After: 2\r\n"));
    for (auto& socket : busy)
        EXPECT_EQ(socket->exchange("Host: x\r\n\r\n"), 200) << "a request in the middle goes on";
}

// Connections opened together from one address, each sending its request only once all are open
// and after the server has given up waiting for it: those that had a place and those that had
// none are each told to come back (503 with Retry-After), and the request sent after that is met
// by that answer, never by a bare close.
TEST_F(HttpServerTest, ConnectionsCutWhileWaitingForARequestAreToldFirst) {
    std::vector<std::unique_ptr<Socket>> opened;
    for (int i = 0; i < 6; ++i)
        opened.push_back(std::make_unique<Socket>(port_, "127.0.0.40"));
    for (auto& socket : opened) {
        pollfd heard{socket->descriptor(), POLLIN, 0};
        ASSERT_EQ(::poll(&heard, 1, 30000), 1) << "the server gave up waiting";
    }
    for (size_t i = 0; i < opened.size(); ++i) {
        EXPECT_EQ(opened[i]->exchange(kKeptAlive), 503) << "connection " << i;
        EXPECT_THAT(opened[i]->reply(), testing::HasSubstr("\r\nRetry-After: 2\r\n"));
        EXPECT_THAT(opened[i]->reply(), testing::HasSubstr("\r\nConnection: close\r\n"));
    }
}

// A reply that keeps its connection says how long the next request may take to come, and the
// connection stays open at least that long. A request sent just as the server closes it after a
// longer wait is answered 408, never met by a bare close.
TEST(HttpServerIdleTest, AKeptAliveConnectionIsClosedOnlyAfterTheTimeItAnnouncedAndSaysSo) {
    HttpLimits limits;
    limits.keepAliveSeconds = 1;
    limits.idleSeconds = 3;
    HttpServer server([](const HttpRequest&, HttpResponse& response) { response.json(200, "{}"); },
                      limits);
    ASSERT_TRUE(server.listen("127.0.0.1", 0));
    std::thread running([&] { server.run(); });
    {
        Socket socket(server.port(), "127.0.0.42");
        EXPECT_EQ(socket.exchange(kKeptAlive), 200);
        EXPECT_THAT(socket.reply(), testing::HasSubstr("\r\nKeep-Alive: timeout=1\r\n"));
        EXPECT_FALSE(socket.closedWithin(1s)) << "open for the time announced";
        EXPECT_EQ(socket.exchange(kKeptAlive), 200) << "used again within it";
        pollfd heard{socket.descriptor(), POLLIN, 0};
        ASSERT_EQ(::poll(&heard, 1, 30000), 1) << "the server closes it at last";
        EXPECT_EQ(socket.exchange(kKeptAlive), 408) << "the request sent as it is closed";
        EXPECT_THAT(socket.reply(), testing::HasSubstr("\r\nConnection: close\r\n"));
        EXPECT_TRUE(socket.closedWithin(10s));
    }
    server.stop();
    running.join();
}

// The resident memory of this process, in bytes.
size_t residentBytes() {
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line)) {
        if (line.rfind("VmRSS:", 0) == 0)
            return std::stoull(line.substr(6)) * 1024;
    }
    return 0;
}

// A body kept in a file is read as its client takes it: clients that ask for a large one and read
// nothing hold a piece of it each, not the whole of it; each gets all of it once it reads.
TEST(HttpServerFileTest, AnAnswerNobodyReadsHoldsAPieceOfItsFile) {
    constexpr size_t kSize = 32 * 1024 * 1024;
    constexpr int kReaders = 8;
    const std::string path = ::testing::TempDir() + "/velmora-body-file";
    {
        std::ofstream file(path, std::ios::binary | std::ios::trunc);
        file.seekp(kSize - 5);
        file << "last.";
    }
    HttpLimits limits;
    limits.writeSeconds = 120;
    HttpServer server(
        [&](const HttpRequest&, HttpResponse& response) { response.file = BodyFile::open(path); },
        limits);
    ASSERT_TRUE(server.listen("127.0.0.1", 0));
    std::thread running([&] { server.run(); });
    {
        const size_t before = residentBytes();
        std::vector<std::unique_ptr<Socket>> readers;
        for (int i = 0; i < kReaders; ++i) {
            readers.push_back(std::make_unique<Socket>(server.port(), "127.0.0.43"));
            readers.back()->send(kKeptAlive);
        }
        // Every answer has begun: each reader has its head waiting. What the sockets have taken
        // is the system's; the server holds a piece of each file.
        for (auto& reader : readers) {
            pollfd heard{reader->descriptor(), POLLIN, 0};
            ASSERT_EQ(::poll(&heard, 1, 30000), 1);
        }
        EXPECT_LT(residentBytes(), before + kSize) << "the answers are held whole";
        for (auto& reader : readers) {
            std::string received;
            char chunk[65536];
            while (received.size() < kSize + 100) {
                pollfd waiting{reader->descriptor(), POLLIN, 0};
                if (::poll(&waiting, 1, 30000) <= 0)
                    break;
                const ssize_t got = ::recv(reader->descriptor(), chunk, sizeof chunk, 0);
                if (got <= 0)
                    break;
                received.append(chunk, static_cast<size_t>(got));
                const size_t head = received.find("\r\n\r\n");
                if (head != std::string::npos && received.size() == head + 4 + kSize)
                    break;
            }
            EXPECT_THAT(received, testing::StartsWith("HTTP/1.1 200 "));
            EXPECT_THAT(received, testing::HasSubstr("\r\nContent-Length: 33554432\r\n"));
            EXPECT_THAT(received, testing::EndsWith("last."));
        }
    }
    server.stop();
    running.join();
    std::remove(path.c_str());
}

// When the whole server is full, a new caller takes the place of the kept-alive connection that
// has waited longest for its next request, whatever its address holds; those used since keep
// theirs. A request the one that gave way sends as it is being closed is answered, never lost.
TEST(HttpServerFullTest, TheKeptAliveConnectionThatHasWaitedLongestGivesWayToANewCaller) {
    HttpLimits limits;
    limits.workers = 1;
    limits.maxConnections = 3;
    // Long enough that the request below comes before the connection is closed, however busy the
    // machine.
    limits.refusalDelayMilliseconds = 5000;
    HttpServer server([](const HttpRequest&, HttpResponse& response) { response.json(200, "{}"); },
                      limits);
    ASSERT_TRUE(server.listen("127.0.0.1", 0));
    std::thread running([&] { server.run(); });

    std::vector<std::unique_ptr<Socket>> kept;
    for (const char* address : {"127.0.0.6", "127.0.0.7", "127.0.0.7"}) {
        kept.push_back(std::make_unique<Socket>(server.port(), address));
        EXPECT_EQ(kept.back()->exchange(kKeptAlive), 200) << address;
    }
    EXPECT_EQ(kept[1]->exchange(kKeptAlive), 200);
    EXPECT_EQ(kept[2]->exchange(kKeptAlive), 200);
    Socket newcomer(server.port(), "127.0.0.8");
    EXPECT_EQ(newcomer.exchange(kKeptAlive), 200);
    EXPECT_EQ(kept[0]->exchange(kKeptAlive, 30s), 503) << "the one that has waited longest";
    EXPECT_THAT(kept[0]->reply(), testing::HasSubstr("\r\nRetry-After: 2\r\n"));
    EXPECT_TRUE(kept[0]->closedWithin(10s));
    EXPECT_EQ(kept[1]->exchange(kKeptAlive), 200);
    EXPECT_EQ(kept[2]->exchange(kKeptAlive), 200);

    server.stop();
    running.join();
}

// A server on a thread of its own whose request to /hold is held by its worker until released.
struct HoldingServer {
    explicit HoldingServer(HttpLimits limits)
        : server(
              [this](const HttpRequest& request, HttpResponse& response) {
                  if (request.path == "/hold") {
                      entered.set_value();
                      released.wait();
                  }
                  response.json(200, "{}");
              },
              limits) {}
    // A test that ended early lets the held request go and stops the server before leaving.
    ~HoldingServer() {
        try {
            release.set_value();
        } catch (const std::future_error&) {
        }
        server.stop();
        if (running.joinable())
            running.join();
    }
    bool start() {
        if (!server.listen("127.0.0.1", 0))
            return false;
        running = std::thread([this] { server.run(); });
        return true;
    }

    std::promise<void> entered;
    std::promise<void> release;
    std::shared_future<void> released = release.get_future().share();
    HttpServer server;
    std::thread running;
};

// One worker held by a request, one request waiting for it: the next one finds the queue full and
// is answered 503, and the one still waiting when the server stops has its connection closed.
TEST(HttpServerQueueTest, AFullQueueAnswers503AndAStopClosesTheConnectionsStillWaiting) {
    HttpLimits limits;
    limits.workers = 1;
    limits.maxQueued = 1;
    HoldingServer holding(limits);
    ASSERT_TRUE(holding.start());
    HttpServer& server = holding.server;

    const std::string hold = "GET /hold HTTP/1.1\r\nHost: x\r\n\r\n";
    const std::string plain = "GET / HTTP/1.1\r\nHost: x\r\n\r\n";
    Socket held(server.port(), "127.0.0.1");
    held.send(hold);
    holding.entered.get_future().wait();
    // Either of these two may be the one queued; the other finds the queue full.
    Socket first(server.port(), "127.0.0.1");
    Socket second(server.port(), "127.0.0.1");
    first.send(plain);
    second.send(plain);
    pollfd replies[] = {{first.descriptor(), POLLIN, 0}, {second.descriptor(), POLLIN, 0}};
    ASSERT_EQ(::poll(replies, 2, 5000), 1) << "one reply, the other request waits";
    Socket& refused = replies[0].revents != 0 ? first : second;
    Socket& waiting = replies[0].revents != 0 ? second : first;
    EXPECT_EQ(refused.exchange(""), 503);
    EXPECT_THAT(refused.reply(), testing::HasSubstr("\r\nRetry-After: 2\r\n"));

    server.stop();
    EXPECT_TRUE(waiting.closedWithin(3s));
    holding.release.set_value();
}

// A stop tells every open connection before it closes it: a request with a worker gets its
// answer, a kept-alive connection waiting for its next request is told 408 as at its idle close,
// and one whose request has begun to arrive is answered 503 with Retry-After.
TEST(HttpServerStopTest, AStopTellsEveryConnectionBeforeClosingIt) {
    HttpLimits limits;
    limits.workers = 2;
    limits.stopSeconds = 60;
    HoldingServer holding(limits);
    ASSERT_TRUE(holding.start());
    HttpServer& server = holding.server;

    Socket idle(server.port(), "127.0.0.1");
    ASSERT_EQ(idle.exchange(kKeptAlive), 200);
    Socket arriving(server.port(), "127.0.0.1");
    ASSERT_EQ(arriving.exchange(kKeptAlive), 200);
    ASSERT_TRUE(arriving.send("GET / HTTP/1.1\r\nHo"));
    Socket held(server.port(), "127.0.0.1");
    ASSERT_TRUE(held.send("GET /hold HTTP/1.1\r\nHost: x\r\n\r\n"));
    holding.entered.get_future().wait();

    server.stop();
    EXPECT_EQ(idle.exchange(""), 408);
    EXPECT_THAT(idle.reply(), testing::HasSubstr("\r\nConnection: close\r\n"));
    EXPECT_EQ(arriving.exchange(""), 503);
    EXPECT_THAT(arriving.reply(), testing::HasSubstr("\r\nRetry-After: 2\r\n"));
    for (Socket* told : {&idle, &arriving})
        EXPECT_TRUE(told->closedWithin(10s));
    holding.release.set_value();
    EXPECT_EQ(held.exchange(""), 200) << "the request in work is answered";
    EXPECT_TRUE(held.closedWithin(10s));
}

// One address's slow requests hold all the workers it may have and fill the queue behind them:
// another address is served while they are all still held, taking the place in the full queue of
// that address's newest request, which is answered 503 with Retry-After. Every request is answered.
TEST(HttpServerQueueTest, OneAddressesSlowRequestsNeverMakeAnotherAddressWait) {
    std::promise<void> release;
    const std::shared_future<void> released = release.get_future().share();
    HttpLimits limits;
    limits.workers = 2;
    limits.workersPerAddress = 1;
    limits.maxQueued = 3;
    HttpServer server(
        [&](const HttpRequest& request, HttpResponse& response) {
            if (request.path == "/slow")
                released.wait();
            response.json(200, "{}");
        },
        limits);
    ASSERT_TRUE(server.listen("127.0.0.1", 0));
    std::thread running([&] { server.run(); });

    // The address sends until one of its requests finds the queue full.
    const std::string slow = "GET /slow HTTP/1.1\r\nHost: x\r\nConnection: close\r\n\r\n";
    std::vector<std::unique_ptr<Socket>> held;
    std::vector<pollfd> replies;
    const auto until = std::chrono::steady_clock::now() + 10s;
    int refused = 0;
    while (refused == 0 && std::chrono::steady_clock::now() < until) {
        held.push_back(std::make_unique<Socket>(server.port(), "127.0.0.20"));
        held.back()->send(slow);
        replies.push_back({held.back()->descriptor(), POLLIN, 0});
        refused = ::poll(replies.data(), replies.size(), 100);
    }
    EXPECT_GT(refused, 0) << "the queue is full";

    Socket other(server.port(), "127.0.0.21");
    EXPECT_EQ(other.exchange("GET /fast HTTP/1.1\r\nHost: x\r\nConnection: close\r\n\r\n"), 200)
        << "another address is served while the slow requests are held";
    release.set_value();
    int served = 0;
    int busy = 0;
    for (auto& socket : held) {
        const int status = socket->exchange("");
        served += status == 200 ? 1 : 0;
        busy += status == 503 && socket->reply().find("\r\nRetry-After: 2\r\n") != std::string::npos
                    ? 1
                    : 0;
    }
    EXPECT_EQ(served, 3) << "the one running and the two left in the queue";
    EXPECT_EQ(busy, static_cast<int>(held.size()) - 3) << "every other one is told to come back";

    server.stop();
    running.join();
}

// A connection that sends request after request without a pause, in batches as fast as the server
// takes them, and reads the answers as they come, until it is destroyed.
class EagerConnection {
public:
    EagerConnection(int port, const char* source)
        : socket_(port, source) {
        for (int i = 0; i < 64; ++i)
            batch_ += kKeptAlive;
        writer_ = std::thread([this] {
            while (!stop_ && socket_.send(batch_)) {
            }
        });
        reader_ = std::thread([this] {
            char chunk[65536];
            while (!stop_) {
                pollfd waiting{socket_.descriptor(), POLLIN, 0};
                if (::poll(&waiting, 1, 50) <= 0)
                    continue;
                if (::recv(socket_.descriptor(), chunk, sizeof chunk, 0) <= 0)
                    return;
                answered_ = true;
            }
        });
    }
    ~EagerConnection() {
        stop_ = true;
        ::shutdown(socket_.descriptor(), SHUT_RDWR); // ends a send that waits
        writer_.join();
        reader_.join();
    }

    // True once an answer came, false if none comes within ten seconds.
    bool answered() {
        const auto until = std::chrono::steady_clock::now() + 10s;
        while (!answered_ && std::chrono::steady_clock::now() < until)
            std::this_thread::sleep_for(1ms);
        return answered_;
    }

private:
    Socket socket_;
    std::string batch_;
    std::atomic<bool> stop_{false};
    std::atomic<bool> answered_{false};
    std::thread writer_;
    std::thread reader_;
};

// Phones behind one address: a connection that sends request after request without a pause keeps
// no worker from its address's other connections, even while the address has all it may.
TEST(HttpServerQueueTest, AConnectionAskingWithoutPauseLetsItsAddressesOtherConnectionsTakeTurns) {
    HttpLimits limits;
    limits.workers = 2;
    limits.workersPerAddress = 1;
    HttpServer server([](const HttpRequest&, HttpResponse& response) { response.json(200, "{}"); },
                      limits);
    ASSERT_TRUE(server.listen("127.0.0.1", 0));
    std::thread running([&] { server.run(); });
    {
        EagerConnection eager(server.port(), "127.0.0.22");
        EXPECT_TRUE(eager.answered()) << "a worker serves the eager connection";
        Socket phone(server.port(), "127.0.0.22");
        EXPECT_EQ(phone.exchange(kKeptAlive, 20s), 200) << "served while the other keeps asking";
    }
    server.stop();
    running.join();
}

// However fast one of its connections asks, an address has no more workers at once than it may: a
// worker that served that connection's last request serves its next one only while the address
// may start one. Another address is served meanwhile.
TEST(HttpServerQueueTest, AnAddressHasNoMoreWorkersThanItMayHoweverFastItsConnectionsAsk) {
    std::promise<void> release;
    const std::shared_future<void> released = release.get_future().share();
    std::atomic<bool> holding{false};
    std::atomic<int> servedBeside{0}; // requests of the eager connection served during the hold
    HttpLimits limits;
    limits.workers = 2;
    limits.workersPerAddress = 1;
    HttpServer server(
        [&](const HttpRequest& request, HttpResponse& response) {
            if (request.path == "/hold") {
                holding = true;
                released.wait();
                holding = false;
            } else if (holding && request.remoteAddress == "127.0.0.23") {
                ++servedBeside;
            }
            response.json(200, "{}");
        },
        limits);
    ASSERT_TRUE(server.listen("127.0.0.1", 0));
    std::thread running([&] { server.run(); });
    {
        EagerConnection eager(server.port(), "127.0.0.23");
        EXPECT_TRUE(eager.answered());
        Socket held(server.port(), "127.0.0.23");
        held.send("GET /hold HTTP/1.1\r\nHost: x\r\n\r\n");
        const auto until = std::chrono::steady_clock::now() + 10s;
        while (!holding && std::chrono::steady_clock::now() < until)
            std::this_thread::sleep_for(1ms);
        EXPECT_TRUE(holding) << "the held request has the address's worker";
        Socket other(server.port(), "127.0.0.24");
        EXPECT_EQ(other.exchange(kKeptAlive), 200) << "another address";
        EXPECT_EQ(servedBeside, 0) << "the eager connection waits for the address's worker";
        release.set_value();
        EXPECT_EQ(held.exchange(""), 200);
    }
    server.stop();
    running.join();
}

// A reply made on another thread holds no worker while it is made: the one worker serves another
// request meanwhile. Finished, it is sent with the headers its handler set, on a connection that
// goes on serving; one dropped unsent is answered 503 with Retry-After.
TEST(HttpServerLateReplyTest, AReplyMadeElsewhereHoldsNoWorkerAndOneDroppedIsAnswered) {
    std::mutex mutex;
    std::vector<LateReply> pending;
    HttpLimits limits;
    limits.workers = 1;
    HttpServer server(
        [&](const HttpRequest& request, HttpResponse& response) {
            if (request.path != "/later")
                return response.json(200, "{}");
            response.setHeader("X-Begun", "by its handler");
            response.later = [&](LateReply reply) {
                std::lock_guard lock(mutex);
                pending.push_back(std::move(reply));
            };
        },
        limits);
    ASSERT_TRUE(server.listen("127.0.0.1", 0));
    std::thread running([&] { server.run(); });
    const auto waiting = [&] {
        std::lock_guard lock(mutex);
        return pending.size();
    };

    const std::string later = "GET /later HTTP/1.1\r\nHost: x\r\n\r\n";
    Socket finished(server.port(), "127.0.0.30");
    Socket dropped(server.port(), "127.0.0.31");
    finished.send(later);
    ASSERT_TRUE(test::waitUntil([&] { return waiting() == 1; }));
    dropped.send(later);
    ASSERT_TRUE(test::waitUntil([&] { return waiting() == 2; }));
    Socket other(server.port(), "127.0.0.32");
    EXPECT_EQ(other.exchange(kKeptAlive), 200) << "the worker serves others meanwhile";

    {
        std::lock_guard lock(mutex);
        pending.front().response().json(200, R"({"made":"elsewhere"})");
        pending.front().send();
    }
    EXPECT_EQ(finished.exchange(""), 200);
    EXPECT_THAT(finished.reply(), testing::HasSubstr("\r\nX-Begun: by its handler\r\n"));
    EXPECT_EQ(finished.exchange(kKeptAlive), 200) << "the connection goes on";

    {
        std::lock_guard lock(mutex);
        pending.clear();
    }
    EXPECT_EQ(dropped.exchange(""), 503);
    EXPECT_THAT(dropped.reply(), testing::HasSubstr("\r\nRetry-After: 2\r\n"));

    server.stop();
    running.join();
}

// A reply made elsewhere knows when its client has gone, so that its work is left undone.
TEST(HttpServerLateReplyTest, AReplyWhoseClientHasGoneIsAbandoned) {
    std::mutex mutex;
    std::vector<LateReply> pending;
    HttpServer server(
        [&](const HttpRequest&, HttpResponse& response) {
            response.later = [&](LateReply reply) {
                std::lock_guard lock(mutex);
                pending.push_back(std::move(reply));
            };
        },
        HttpLimits());
    ASSERT_TRUE(server.listen("127.0.0.1", 0));
    std::thread running([&] { server.run(); });
    const auto abandoned = [&](size_t i) {
        std::lock_guard lock(mutex);
        return pending.size() > i && pending[i].abandoned();
    };
    const auto waiting = [&] {
        std::lock_guard lock(mutex);
        return pending.size();
    };
    {
        Socket staying(server.port(), "127.0.0.33");
        staying.send(kKeptAlive);
        ASSERT_TRUE(test::waitUntil([&] { return waiting() == 1; }));
        {
            Socket leaving(server.port(), "127.0.0.34");
            leaving.send(kKeptAlive);
            ASSERT_TRUE(test::waitUntil([&] { return waiting() == 2; }));
        }
        EXPECT_TRUE(test::waitUntil([&] { return abandoned(1); })) << "its client closed";
        EXPECT_FALSE(abandoned(0)) << "its client waits";
        {
            std::lock_guard lock(mutex);
            pending.front().response().json(200, "{}");
            pending.front().send();
        }
        EXPECT_EQ(staying.exchange(""), 200);
        std::lock_guard lock(mutex);
        pending.clear();
    }
    server.stop();
    running.join();
}

} // namespace
} // namespace velmora::gateway
