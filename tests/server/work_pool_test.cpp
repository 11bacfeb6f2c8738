// The pool that runs the gateway's database work: jobs in arrival order, a bounded queue, a failing
// job that ends alone, and a stop that drops what still waits.
#include "work_pool.h"

#include <atomic>
#include <chrono>
#include <future>
#include <gmock/gmock.h>
#include <mutex>
#include <poll.h>
#include <stdexcept>

namespace velmora::gateway {
namespace {

using namespace std::chrono_literals;

// Holds the pool's one thread until opened.
class Gate {
public:
    std::function<void()> job() {
        return [this] { opened_.wait(); };
    }
    void open() { promise_.set_value(); }

private:
    std::promise<void> promise_;
    std::shared_future<void> opened_ = promise_.get_future().share();
};

void waitFor(std::future<void>& done) {
    ASSERT_EQ(done.wait_for(10s), std::future_status::ready);
}

TEST(WorkPoolTest, JobsRunInArrivalOrder) {
    WorkPool pool(1, 1000);
    std::vector<int> order;
    std::promise<void> finished;
    auto done = finished.get_future();
    for (int i = 0; i < 200; ++i)
        ASSERT_TRUE(pool.trySubmit([&order, i] { order.push_back(i); }));
    ASSERT_TRUE(pool.trySubmit([&finished] { finished.set_value(); }));
    waitFor(done);
    ASSERT_EQ(order.size(), 200u);
    for (int i = 0; i < 200; ++i)
        EXPECT_EQ(order[static_cast<size_t>(i)], i);
}

TEST(WorkPoolTest, AFullQueueRefusesAndAFailingJobEndsAlone) {
    WorkPool pool(1, 2);
    Gate gate;
    ASSERT_TRUE(pool.trySubmit(gate.job()));
    while (pool.queued() > 0) // the thread has taken the gate
        std::this_thread::sleep_for(1ms);
    std::promise<void> finished;
    auto done = finished.get_future();
    EXPECT_TRUE(pool.trySubmit([] { throw std::runtime_error("a failing job"); }));
    EXPECT_TRUE(pool.trySubmit([] { throw 42; }));
    EXPECT_FALSE(pool.trySubmit([] {}));
    EXPECT_EQ(pool.queued(), 2u);
    gate.open();
    while (pool.queued() > 0)
        std::this_thread::sleep_for(1ms);
    EXPECT_TRUE(pool.trySubmit([&finished] { finished.set_value(); }));
    waitFor(done);
}

TEST(WorkPoolTest, StopLetsTheRunningJobFinishAndDropsTheQueuedOnes) {
    std::atomic<int> ran{0};
    Gate gate;
    {
        WorkPool pool(1, 10);
        ASSERT_TRUE(pool.trySubmit([&] {
            gate.job()();
            ++ran;
        }));
        while (pool.queued() > 0)
            std::this_thread::sleep_for(1ms);
        for (int i = 0; i < 3; ++i)
            ASSERT_TRUE(pool.trySubmit([&] { ran += 10; }));
        pool.stop();
        EXPECT_EQ(pool.queued(), 0u);
        EXPECT_FALSE(pool.trySubmit([&] { ran += 100; }));
        gate.open();
    } // joins the thread
    EXPECT_EQ(ran, 1);
}

bool readable(int descriptor) {
    pollfd waiting{descriptor, POLLIN, 0};
    return ::poll(&waiting, 1, 0) == 1;
}

// A worker kept by a connection watches the busy descriptor to give its thread back to a job that
// would otherwise wait.
TEST(WorkPoolTest, TheBusyDescriptorIsReadableWhileAJobWaitsForAThread) {
    WorkPool pool(1, 10);
    const int busy = pool.busyDescriptor();
    EXPECT_FALSE(readable(busy)) << "nothing waits";
    Gate gate;
    ASSERT_TRUE(pool.trySubmit(gate.job()));
    while (pool.queued() > 0)
        std::this_thread::sleep_for(1ms);
    EXPECT_FALSE(readable(busy)) << "the job has its thread";
    std::promise<void> finished;
    auto done = finished.get_future();
    ASSERT_TRUE(pool.trySubmit([&finished] { finished.set_value(); }));
    EXPECT_TRUE(readable(busy)) << "the second job waits";
    gate.open();
    waitFor(done);
    EXPECT_FALSE(readable(busy)) << "taken";
    pool.stop();
    EXPECT_TRUE(readable(busy)) << "stopping";
}

} // namespace
} // namespace velmora::gateway
