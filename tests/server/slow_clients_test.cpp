// Slow and idle clients against the gateway on 127.0.0.1, each run bounded in time: clients that
// trickle their requests are cut off at the deadline and never hold up anyone else, and busy
// connections are served in turn.
#include "tests/server/gateway_client.h"
#include "tests/server/raw_http.h"
#include "tests/server/sample_school.h"
#include "tests/support/test_backend.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <gmock/gmock.h>
#include <memory>
#include <mutex>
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
            }
        });
    }
    ~Tricklers() {
        stop_ = true;
        thread_.join();
    }
    std::vector<std::unique_ptr<RawConnection>>& connections() { return connections_; }

private:
    std::vector<std::unique_ptr<RawConnection>> connections_;
    std::atomic<bool> stop_{false};
    std::thread thread_;
};

TEST(SlowClientsTest, TricklingHeadsStallNobodyAndAreCutOffAtTheDeadline) {
    Tricklers tricklers(20, 5s);
    const auto started = Clock::now();
    Clock::duration slowest{};
    int answered = 0;
    while (Clock::now() - started < 11s) {
        const auto asked = Clock::now();
        const Reply reply = GatewayClient().get("/rest/v1/rpc/sample_add?p_a=2");
        slowest = std::max(slowest, Clock::now() - asked);
        EXPECT_EQ(reply.body, "12");
        ++answered;
        std::this_thread::sleep_for(200ms);
    }
    // A stalled gateway would hold a request for the heads' whole ten seconds; the bound leaves
    // room for a machine busy with other builds.
    EXPECT_LT(slowest, 3s);
    EXPECT_GT(answered, 20);
    for (auto& connection : tricklers.connections())
        EXPECT_TRUE(connection->closedByServer(3s)) << "a request head has ten seconds";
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

    std::atomic<int> answered{0};
    std::atomic<int> failed{0};
    std::mutex mutex;
    Clock::duration slowest{};
    std::vector<std::thread> clients;
    const auto until = Clock::now() + 8s;
    for (int i = 0; i < 12; ++i) {
        clients.emplace_back([&, i] {
            const bool keepAlive = i % 2 == 0;
            const httplib::Headers headers = {
                {"apikey", TestBackend::get().publishableKey.toStdString()},
                {"Authorization", "Bearer " + school.token}};
            httplib::Client kept(TestBackend::get().url.toStdString());
            kept.set_keep_alive(true);
            kept.set_read_timeout(10);
            while (Clock::now() < until) {
                const std::string path = i % 3 == 0 ? "/rest/v1/rpc/sample_add?p_a=4" : page;
                const auto asked = Clock::now();
                bool ok = false;
                if (keepAlive) {
                    const auto reply = kept.Get(path, headers);
                    ok = reply && reply->status == 200 && !reply->body.empty();
                } else {
                    GatewayClient fresh;
                    const Reply reply = fresh.bearer(school.token).get(path);
                    ok = reply.status == 200 && !reply.body.empty();
                }
                {
                    std::lock_guard lock(mutex);
                    slowest = std::max(slowest, Clock::now() - asked);
                }
                ok ? ++answered : ++failed;
            }
        });
    }
    for (auto& client : clients)
        client.join();
    stop = true;
    dribble.join();

    EXPECT_EQ(failed, 0);
    EXPECT_GT(answered, 100);
    EXPECT_LT(slowest, 5s);
}

} // namespace
} // namespace velmora::test
