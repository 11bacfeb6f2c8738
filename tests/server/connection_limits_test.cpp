// Connections one caller may hold: a crowd of idle sockets from one address leaves the gateway's
// places to everyone else, a school's phones behind one address are served, a burst beyond an
// address's places is answered, and a connection that never starts a request is closed soon.
#include "tests/server/raw_http.h"
#include "tests/support/test_backend.h"
#include "tests/support/wait_until.h"

#include <cerrno>
#include <chrono>
#include <gmock/gmock.h>
#include <memory>
#include <poll.h>
#include <sys/resource.h>
#include <sys/socket.h>

namespace velmora::test {
namespace {

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

const std::string kAdd = "/rest/v1/rpc/sample_add?p_a=1";

// How many of the connections the server has closed, each told first to come back (503 with
// Retry-After), counted until there are `expected` or the time is up.
int closedByServer(const std::vector<std::unique_ptr<RawConnection>>& connections, int expected,
                   std::chrono::milliseconds timeout) {
    std::vector<pollfd> open;
    for (const auto& connection : connections)
        open.push_back({connection->descriptor(), POLLIN, 0});
    std::vector<std::string> said(connections.size());
    const auto until = Clock::now() + timeout;
    int closed = 0;
    while (closed < expected && Clock::now() < until) {
        if (::poll(open.data(), open.size(), 100) <= 0)
            continue;
        for (size_t i = 0; i < open.size(); ++i) {
            if (open[i].revents == 0)
                continue;
            char chunk[4096];
            const ssize_t got = ::recv(open[i].fd, chunk, sizeof chunk, MSG_DONTWAIT);
            if (got > 0) {
                said[i].append(chunk, static_cast<size_t>(got));
                continue;
            }
            if (got < 0 && (errno == EAGAIN || errno == EWOULDBLOCK))
                continue;
            open[i].fd = -1; // poll passes over it from now on
            closed += said[i].rfind("HTTP/1.1 503 ", 0) == 0 &&
                              said[i].find("\r\nRetry-After: 2\r\n") != std::string::npos
                          ? 1
                          : 0;
        }
    }
    return closed;
}

TEST(ConnectionLimitsTest, ThousandsOfIdleSocketsFromOneAddressShutNobodyElseOut) {
    constexpr int kIdle = 4200;
    constexpr int kShare = 1024; // the places one address may hold
    rlimit files{};
    ::getrlimit(RLIMIT_NOFILE, &files);
    files.rlim_cur = files.rlim_max;
    ::setrlimit(RLIMIT_NOFILE, &files);
    if (files.rlim_cur != RLIM_INFINITY && files.rlim_cur < kIdle + 256)
        GTEST_SKIP() << "the test needs " << kIdle + 256 << " open files";

    // The request of the caller to come, first with the gateway to itself: what a gateway's first
    // request sets up (the schema, a database connection) is then in place before the crowd's
    // first-byte wait starts to run.
    EXPECT_EQ(rawExchange(rawRequest("GET", kAdd), freshLoopbackAddress(), 1min).body, "11");

    const std::string crowd = freshLoopbackAddress();
    std::vector<std::unique_ptr<RawConnection>> idle;
    for (int i = 0; i < kIdle; ++i) {
        idle.push_back(std::make_unique<RawConnection>(crowd));
        ASSERT_TRUE(idle.back()->connected()) << i;
    }
    // The last of the crowd is beyond its address's share and is told so as soon as it asks:
    // the gateway has taken the whole crowd, the crowd holds only its share, and nothing of it
    // still waits in the queue of new connections ahead of another caller.
    ASSERT_TRUE(idle.back()->send(rawRequest("GET", kAdd)));
    ASSERT_EQ(idle.back()->read().status, 503);

    // Another caller is served while the crowd still holds its whole share, silent: a gateway
    // whose places the crowd's sockets held served it only once their first-byte wait had run out
    // and it had let them go. (The rest of the crowd was told to come back before the last was.)
    const RawReply other = rawExchange(rawRequest("GET", kAdd), freshLoopbackAddress(), 1min);
    EXPECT_EQ(other.body, "11") << other.head;
    EXPECT_GE(kIdle - heardFrom(idle), kShare) << "the crowd's places were let go first";
    // The crowd itself gets no further place while it holds its share, and is told so...
    RawConnection more(crowd);
    ASSERT_TRUE(more.connected());
    more.send(rawRequest("GET", kAdd));
    const RawReply refused = more.read(10s);
    EXPECT_EQ(refused.status, 503);
    EXPECT_EQ(refused.header("Retry-After"), "2");
    // ...and gets its places back when it lets go.
    idle.clear();
    EXPECT_TRUE(waitUntil(
        [&] { return rawExchange(rawRequest("GET", kAdd), crowd, 1s).body == "11"; }, 30s));
}

// More connections from one address at one instant than it may hold (1,024), and far more refused
// at once than the gateway keeps open: each is served or told to come back, none is closed
// without a word.
TEST(ConnectionLimitsTest, EveryConnectionOfABurstFromOneAddressIsServedOrAnswered) {
    constexpr int kBurst = 1500;
    rlimit files{};
    ::getrlimit(RLIMIT_NOFILE, &files);
    files.rlim_cur = files.rlim_max;
    ::setrlimit(RLIMIT_NOFILE, &files);
    if (files.rlim_cur != RLIM_INFINITY && files.rlim_cur < kBurst + 256)
        GTEST_SKIP() << "the test needs " << kBurst + 256 << " open files";

    const std::string caller = freshLoopbackAddress();
    const std::string request = rawRequest("GET", kAdd);
    std::vector<std::unique_ptr<RawConnection>> burst;
    for (int i = 0; i < kBurst; ++i) {
        burst.push_back(std::make_unique<RawConnection>(caller));
        ASSERT_TRUE(burst.back()->connected()) << i;
    }
    for (auto& connection : burst)
        connection->send(request);
    int served = 0;
    int refused = 0;
    for (auto& connection : burst) {
        const RawReply reply = connection->read();
        served += reply.body == "11" ? 1 : 0;
        refused += reply.status == 503 && reply.header("Retry-After") == "2" ? 1 : 0;
    }
    EXPECT_GT(served, 0);
    EXPECT_EQ(served + refused, kBurst) << served << " served, " << refused << " refused";
}

// A school's phones behind one address (its Wi-Fi, or a mobile network's shared address). A
// thousand start their requests at the same moment, their heads arriving in pieces over a slow
// network, and keep their connections open afterwards as browsers do: every one is served. More
// phones come while those wait for their next request: each of them is served too, as a phone
// that waits gives its place to a new one (it is told to come back, its connection is closed, and
// it opens another).
// Callers of the address beyond its share while every place is in the middle of a request are
// told when to come back.
TEST(ConnectionLimitsTest, AThousandPhonesBehindOneAddressAreAllServed) {
    constexpr int kTogether = 1000;
    constexpr int kLater = 200; // more than the address's share, with the first thousand
    constexpr int kShare = 1024;
    rlimit files{};
    ::getrlimit(RLIMIT_NOFILE, &files);
    files.rlim_cur = files.rlim_max;
    ::setrlimit(RLIMIT_NOFILE, &files);
    if (files.rlim_cur != RLIM_INFINITY && files.rlim_cur < kTogether + kLater + kShare + 256)
        GTEST_SKIP() << "the test needs " << kTogether + kLater + kShare + 256 << " open files";

    const std::string school = freshLoopbackAddress();
    const std::string request = rawRequest("GET", kAdd);
    const size_t firstLine = request.find("\r\n") + 2;
    std::vector<std::unique_ptr<RawConnection>> phones;
    for (int i = 0; i < kTogether; ++i) {
        phones.push_back(std::make_unique<RawConnection>(school));
        ASSERT_TRUE(phones.back()->send(request.substr(0, firstLine))) << i;
    }
    // The rest of every head, then the answers: a head must arrive whole within seconds of its
    // first byte, however long a busy machine takes to answer the phones before it.
    for (auto& phone : phones)
        ASSERT_TRUE(phone->send(request.substr(firstLine)));
    int served = 0;
    for (auto& phone : phones)
        served += phone->read().body == "11" ? 1 : 0;
    EXPECT_EQ(served, kTogether) << "phones whose requests came together";

    served = 0;
    for (int i = 0; i < kLater; ++i) {
        phones.push_back(std::make_unique<RawConnection>(school));
        phones.back()->send(request);
        served += phones.back()->read().body == "11" ? 1 : 0;
    }
    EXPECT_EQ(served, kLater) << "phones that came later";
    // As many phones gave way as came beyond the address's places: those that had waited longest,
    // which depends on when each worker let go of its phone.
    const int gaveWay = kTogether + kLater - kShare;
    EXPECT_EQ(closedByServer(phones, gaveWay, 10s), gaveWay);
    ASSERT_TRUE(phones.back()->send(request));
    EXPECT_EQ(phones.back()->read().body, "11") << "the last phone goes on on its connection";

    // Requests half sent take every place of the address; none of them gives way.
    std::vector<std::unique_ptr<RawConnection>> busy;
    for (int i = 0; i < kShare; ++i) {
        busy.push_back(std::make_unique<RawConnection>(school));
        ASSERT_TRUE(busy.back()->send(request.substr(0, firstLine)));
    }
    RawConnection beyond(school);
    ASSERT_TRUE(beyond.send(request));
    const RawReply refused = beyond.read();
    EXPECT_EQ(refused.status, 503) << refused.head;
    EXPECT_EQ(refused.header("Retry-After"), "2");
}

// A client may open a connection ahead of its need, beside a busy one, and send on it only much
// later: it is served then, not met by the answer of a connection the gateway cut meanwhile.
TEST(ConnectionLimitsTest, ANewConnectionMayStartItsRequestAsLateAsAKeptAliveOneItsNext) {
    const std::string caller = freshLoopbackAddress();
    RawConnection spare(caller);
    RawConnection kept(caller);
    ASSERT_TRUE(spare.connected() && kept.connected());
    ASSERT_TRUE(kept.send(rawRequest("GET", kAdd)));
    const RawReply first = kept.read();
    EXPECT_EQ(first.body, "11");
    EXPECT_EQ(first.header("Keep-Alive"), "timeout=5");

    EXPECT_FALSE(spare.closedByServer(7s)) << "open past the time a kept-alive one is given";
    ASSERT_TRUE(spare.send(rawRequest("GET", kAdd)));
    const RawReply late = spare.read();
    EXPECT_EQ(late.status, 200) << late.head;
    EXPECT_EQ(late.body, "11");
}

} // namespace
} // namespace velmora::test
