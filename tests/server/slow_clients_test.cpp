// Slow and idle clients against the gateway on 127.0.0.1, each run bounded in time: clients that
// trickle their requests are cut off at the deadline and never hold up anyone else, and busy
// connections are served in turn.
#include "tests/server/gateway_client.h"
#include "tests/server/raw_http.h"
#include "tests/server/sample_school.h"
#include "tests/support/test_backend.h"
#include "tests/support/wait_until.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <gmock/gmock.h>
#include <memory>
#include <thread>

namespace velmora::test {
namespace {

using Clock = std::chrono::steady_clock;
using namespace std::chrono_literals;

// Connections that send a request head one line at a time, `pause` apart, on a thread of their
// own until `stop`; the server may close them at any point.
class Tricklers {
public:
    Tricklers(int count, std::chrono::milliseconds pause) {
        for (int i = 0; i < count; ++i) {
            connections_.push_back(std::make_unique<RawConnection>());
            connections_.back()->send("GET /rest/v1/rpc/sample_add?p_a=1 HTTP/1.1\r\n");
        }
        thread_ = std::thread([this, pause] {
            while (!stop_) {
                const auto next = Clock::now() + pause;
                while (!stop_ && Clock::now() < next)
                    std::this_thread::sleep_for(20ms);
                for (auto& connection : connections_)
                    connection->send("X-Slow: 1\r\n");
                ++lines_;
            }
        });
    }
    ~Tricklers() {
        stop_ = true;
        thread_.join();
    }
    std::vector<std::unique_ptr<RawConnection>>& connections() { return connections_; }
    // How many more lines each connection has sent after its first.
    int lines() const { return lines_; }

private:
    std::vector<std::unique_ptr<RawConnection>> connections_;
    std::atomic<bool> stop_{false};
    std::atomic<int> lines_{0};
    std::thread thread_;
};

TEST(SlowClientsTest, TricklingHeadsStallNobodyAndAreCutOffAtTheDeadline) {
    Tricklers tricklers(20, 5s);
    // Asked again and again while the heads trickle, until the gateway cuts them off. A gateway
    // stalled by them answers only once it has cut them off: before their next line comes, or
    // after, whenever the stall began.
    int answeredBeforeALine = 0;
    int answeredAfterALine = 0;
    const auto until = Clock::now() + 2min;
    while (heardFrom(tricklers.connections()) == 0 && Clock::now() < until) {
        const int lines = tricklers.lines();
        const Reply reply = GatewayClient().get("/rest/v1/rpc/sample_add?p_a=2");
        EXPECT_EQ(reply.body, "12");
        if (heardFrom(tricklers.connections()) == 0)
            ++(lines == 0 ? answeredBeforeALine : answeredAfterALine);
        std::this_thread::sleep_for(200ms);
    }
    EXPECT_GT(answeredBeforeALine, 0) << "nobody was answered while the heads began";
    EXPECT_GT(answeredAfterALine, 0) << "nobody was answered while the heads went on";
    for (auto& connection : tricklers.connections())
        EXPECT_TRUE(connection->closedByServer(1min)) << "a request head has ten seconds";
}

TEST(SlowClientsTest, MoreKeptAliveClientsThanWorkersAreServedInTurn) {
    const TestBackend& backend = TestBackend::get();
    const httplib::Headers headers = {{"apikey", backend.publishableKey.toStdString()}};
    constexpr int kClients = 40;
    std::vector<int> answers(kClients, 0);
    std::atomic<int> failures{0};
    std::vector<std::thread> threads;
    const auto until = Clock::now() + 5s;
    for (int i = 0; i < kClients; ++i) {
        threads.emplace_back([&, i] {
            httplib::Client client(backend.url.toStdString());
            client.set_keep_alive(true);
            client.set_read_timeout(10);
            while (Clock::now() < until) {
                const auto reply = client.Get("/rest/v1/rpc/sample_add?p_a=3", headers);
                if (reply && reply->body == "13")
                    ++answers[static_cast<size_t>(i)];
                else
                    ++failures;
            }
        });
    }
    for (auto& thread : threads)
        thread.join();
    EXPECT_EQ(failures, 0);
    const auto [fewest, most] = std::minmax_element(answers.begin(), answers.end());
    EXPECT_GT(*fewest, 0);
    EXPECT_GE(*fewest * 4, *most) << "fewest " << *fewest << ", most " << *most;
}

TEST(SlowClientsTest, EveryWellBehavedClientIsAnsweredUnderLoadWithSlowClientsMixedIn) {
    const SampleSchool school = SampleSchool::create();
    const std::string classId = school.addClass("Basic 1", 1);
    for (int i = 0; i < 20; ++i)
        school.addStudent("Learner " + std::to_string(i), classId);
    const std::string page = "/rest/v1/sample_students?select=full_name,sample_classes(name)"
                             "&order=full_name&limit=10";

    // Slow heads, slow bodies and connections that never send a byte.
    Tricklers tricklers(20, 500ms);
    std::vector<std::unique_ptr<RawConnection>> slowBodies;
    std::vector<std::unique_ptr<RawConnection>> silent;
    for (int i = 0; i < 10; ++i) {
        slowBodies.push_back(std::make_unique<RawConnection>());
        slowBodies.back()->send("POST /rest/v1/rpc/sample_echo_json HTTP/1.1\r\nHost: "
                                "127.0.0.1\r\napikey: " +
                                TestBackend::get().publishableKey.toStdString() +
                                "\r\nContent-Type: application/json\r\nContent-Length: "
                                "1000\r\n\r\n");
    }
    for (int i = 0; i < 50; ++i)
        silent.push_back(std::make_unique<RawConnection>());
    std::atomic<bool> stop{false};
    std::thread dribble([&] {
        while (!stop) {
            for (auto& connection : slowBodies)
                connection->send(" ");
            std::this_thread::sleep_for(1s);
        }
    });

    // Every well-behaved client asks until the slow heads are cut off at their deadline, and is
    // answered while the slow clients still hold their connections: a gateway stalled by them
    // answers only once it has cut them off.
    auto slowHeardFrom = [&] { return heardFrom(tricklers.connections()) + heardFrom(slowBodies); };
    std::atomic<bool> cut{false};
    std::atomic<int> answered{0};
    std::atomic<int> failed{0};
    std::vector<int> answeredWhileHeld(12, 0);
    std::vector<std::thread> clients;
    for (int i = 0; i < 12; ++i) {
        clients.emplace_back([&, i] {
            const bool keepAlive = i % 2 == 0;
            const httplib::Headers headers = {
                {"apikey", TestBackend::get().publishableKey.toStdString()},
                {"Authorization", "Bearer " + school.token}};
            httplib::Client kept(TestBackend::get().url.toStdString());
            kept.set_keep_alive(true);
            kept.set_read_timeout(60);
            while (!cut) {
                const std::string path = i % 3 == 0 ? "/rest/v1/rpc/sample_add?p_a=4" : page;
                bool ok = false;
                if (keepAlive) {
                    const auto reply = kept.Get(path, headers);
                    ok = reply && reply->status == 200 && !reply->body.empty();
                } else {
                    GatewayClient fresh;
                    const Reply reply = fresh.bearer(school.token).get(path);
                    ok = reply.status == 200 && !reply.body.empty();
                }
                ok ? ++answered : ++failed;
                answeredWhileHeld[static_cast<size_t>(i)] += ok && slowHeardFrom() == 0 ? 1 : 0;
            }
        });
    }
    EXPECT_TRUE(waitUntil([&] { return slowHeardFrom() > 0; }, 2min))
        << "the slow heads were never cut off";
    cut = true;
    for (auto& client : clients)
        client.join();
    stop = true;
    dribble.join();

    EXPECT_EQ(failed, 0);
    EXPECT_GT(answered, 0);
    for (size_t i = 0; i < answeredWhileHeld.size(); ++i)
        EXPECT_GT(answeredWhileHeld[i], 0) << "client " << i << " waited for the slow clients";
}

} // namespace
} // namespace velmora::test
