// The pool that runs the gateway's database work: each caller's jobs in the order it sent them,
// threads shared fairly between callers, a bounded queue in which a caller with few jobs waiting
// takes the place of one with many, a failing job that ends alone, and a stop that drops what still
// waits.
#include "work_pool.h"

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <deque>
#include <functional>
#include <future>
#include <gmock/gmock.h>
#include <mutex>
#include <poll.h>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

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

// True once the condition holds, false if it does not within ten seconds.
bool eventually(const std::function<bool()>& condition) {
    const auto until = std::chrono::steady_clock::now() + 10s;
    while (!condition()) {
        if (std::chrono::steady_clock::now() > until)
            return false;
        std::this_thread::sleep_for(1ms);
    }
    return true;
}

TEST(WorkPoolTest, ACallersJobsRunInTheOrderItSentThem) {
    WorkPool pool(1, 1000, 1);
    std::vector<int> order;
    std::promise<void> finished;
    auto done = finished.get_future();
    for (int i = 0; i < 200; ++i)
        ASSERT_TRUE(pool.trySubmit("a", [&order, i] { order.push_back(i); }));
    ASSERT_TRUE(pool.trySubmit("a", [&finished] { finished.set_value(); }));
    waitFor(done);
    ASSERT_EQ(order.size(), 200u);
    for (int i = 0; i < 200; ++i)
        EXPECT_EQ(order[static_cast<size_t>(i)], i);
}

TEST(WorkPoolTest, AFullQueueRefusesAndAFailingJobEndsAlone) {
    WorkPool pool(1, 2, 1);
    Gate gate;
    ASSERT_TRUE(pool.trySubmit("a", gate.job()));
    ASSERT_TRUE(eventually([&] { return pool.queued() == 0; })) << "the thread takes the gate";
    std::promise<void> finished;
    auto done = finished.get_future();
    EXPECT_TRUE(pool.trySubmit("a", [] { throw std::runtime_error("a failing job"); }));
    EXPECT_TRUE(pool.trySubmit("a", [] { throw 42; }));
    EXPECT_FALSE(pool.trySubmit("a", [] {}));
    EXPECT_EQ(pool.queued(), 2u);
    gate.open();
    ASSERT_TRUE(eventually([&] { return pool.queued() == 0; }));
    EXPECT_TRUE(pool.trySubmit("a", [&finished] { finished.set_value(); }));
    waitFor(done);
}

// The names of the jobs that ran, in the order they ran.
class Log {
public:
    std::function<void()> job(std::string name) {
        return [this, name] {
            std::lock_guard lock(mutex_);
            names_.push_back(name);
        };
    }
    std::vector<std::string> names() {
        std::lock_guard lock(mutex_);
        return names_;
    }

private:
    std::mutex mutex_;
    std::vector<std::string> names_;
};

// A job that holds its thread until opened, and says when it has started.
class HeldJob {
public:
    std::function<void()> job() {
        return [this] {
            ++started_;
            gate_.job()();
        };
    }
    int started() const { return started_; }
    void open() { gate_.open(); }

private:
    std::atomic<int> started_{0};
    Gate gate_;
};

// One caller's slow jobs take its share of the threads and queue behind it: another caller's job
// starts on a thread they leave free while they are all still held.
TEST(WorkPoolTest, ACallersSlowJobsLeaveThreadsForOthers) {
    HeldJob slow;
    std::promise<void> served;
    auto done = served.get_future();
    WorkPool pool(4, 100, 3);
    for (int i = 0; i < 20; ++i)
        ASSERT_TRUE(pool.trySubmit("10.0.0.1", slow.job()));
    ASSERT_TRUE(eventually([&] { return slow.started() >= 3; }));
    ASSERT_TRUE(pool.trySubmit("10.0.0.2", [&served] { served.set_value(); }));
    EXPECT_EQ(done.wait_for(10s), std::future_status::ready) << "served while the others hold";
    EXPECT_EQ(slow.started(), 3) << "the slow caller runs no more than its share";
    slow.open();
}

// A free thread goes to the caller running the fewest jobs, and among equals to the one that has
// waited longest for its turn, so that callers take turns one job each; each caller's own jobs run
// in the order it sent them.
TEST(WorkPoolTest, AFreeThreadGoesToTheCallerRunningFewestAndCallersTakeTurns) {
    HeldJob two;
    HeldJob one;
    Log log;
    WorkPool pool(3, 100, 3);
    ASSERT_TRUE(pool.trySubmit("a", two.job()));
    ASSERT_TRUE(pool.trySubmit("a", two.job()));
    ASSERT_TRUE(pool.trySubmit("h", one.job()));
    ASSERT_TRUE(eventually([&] { return two.started() == 2 && one.started() == 1; }));
    for (const char* name : {"a1", "a2", "a3", "b1", "b2", "c1"})
        ASSERT_TRUE(pool.trySubmit(std::string(1, name[0]), log.job(name)));
    one.open(); // one thread is free; caller a still runs two jobs
    ASSERT_TRUE(eventually([&] { return log.names().size() == 6; }));
    EXPECT_THAT(log.names(), testing::ElementsAre("b1", "c1", "b2", "a1", "a2", "a3"));
    two.open();
}

// The queue's bound holds for all callers together. When it is full, a caller with fewer jobs
// waiting than the caller with the most takes the place of that caller's newest job, which is told
// it was dropped; a caller with as many, or one more, is refused.
TEST(WorkPoolTest, AFullQueueGivesTheNewestPlaceOfTheCallerWithMostToOneWithFewer) {
    HeldJob held;
    Log log;
    std::vector<std::string> dropped; // told on this thread, by the submission that took its place
    WorkPool pool(1, 4, 1);
    ASSERT_TRUE(pool.trySubmit("h", held.job()));
    ASSERT_TRUE(eventually([&] { return held.started() == 1; }));
    struct Step {
        std::string name; // the caller is its first letter
        bool taken;
        std::string droppedFor; // the job whose place it took
    };
    const std::vector<Step> steps = {
        {"a1", true, ""},   {"a2", true, ""},   {"a3", true, ""},   {"a4", true, ""},
        {"a5", false, ""},  {"b1", true, "a4"}, {"c1", true, "a3"}, {"b2", false, ""},
        {"d1", true, "a2"}, {"e1", false, ""},
    };
    for (const auto& step : steps) {
        dropped.clear();
        EXPECT_EQ(pool.trySubmit(step.name.substr(0, 1), log.job(step.name),
                                 [&dropped, name = step.name] { dropped.push_back(name); }),
                  step.taken)
            << step.name;
        EXPECT_EQ(dropped, step.droppedFor.empty() ? std::vector<std::string>{}
                                                   : std::vector<std::string>{step.droppedFor})
            << step.name;
        EXPECT_LE(pool.queued(), 4u) << step.name;
    }
    held.open();
    ASSERT_TRUE(eventually([&] { return log.names().size() == 4; }));
    EXPECT_THAT(log.names(), testing::ElementsAre("a1", "b1", "c1", "d1"));
}

// A job that the test steers: it runs the steps it is handed on its pool thread, until it is told
// to end.
class SteeredJob {
public:
    std::function<void()> job() {
        return [this] {
            while (true) {
                std::unique_lock lock(mutex_);
                changed_.wait(lock, [this] { return !steps_.empty(); });
                auto step = std::move(steps_.front());
                steps_.pop_front();
                lock.unlock();
                if (!step.valid())
                    return;
                step();
            }
        };
    }
    // The step's result, run on the job's thread.
    bool run(std::function<bool()> step) {
        std::packaged_task<bool()> task(std::move(step));
        auto result = task.get_future();
        hand(std::move(task));
        if (result.wait_for(10s) != std::future_status::ready) {
            ADD_FAILURE() << "the job did not run its step";
            return false;
        }
        return result.get();
    }
    void end() { hand({}); }

private:
    void hand(std::packaged_task<bool()> task) {
        {
            std::lock_guard lock(mutex_);
            steps_.push_back(std::move(task));
        }
        changed_.notify_one();
    }

    std::mutex mutex_;
    std::condition_variable changed_;
    std::deque<std::packaged_task<bool()>> steps_;
};

bool readable(int descriptor) {
    pollfd waiting{descriptor, POLLIN, 0};
    return ::poll(&waiting, 1, 0) == 1;
}

// A worker that waits for its client's next request keeps its thread but sets its job aside:
// meanwhile its caller's next job may start, and it goes on only while its caller may start one
// and no other job waits for a thread.
TEST(WorkPoolTest, AJobSetAsideLetsItsCallersNextJobStartAndGoesOnOnlyWhenNothingWaits) {
    SteeredJob waiter;
    HeldJob next;
    HeldJob other;
    std::promise<void> served;
    auto done = served.get_future();
    WorkPool pool(2, 10, 1);
    ASSERT_TRUE(pool.trySubmit("a", waiter.job()));
    EXPECT_TRUE(waiter.run([&] { return pool.resume(); })) << "a job not set aside goes on";
    waiter.run([&] {
        pool.setAside();
        return true;
    });
    ASSERT_TRUE(pool.trySubmit("a", next.job()));
    EXPECT_TRUE(eventually([&] { return next.started() == 1; }))
        << "the caller's next job starts beside the one set aside";
    EXPECT_FALSE(waiter.run([&] { return pool.resume(); })) << "its caller runs all it may";
    next.open();
    EXPECT_TRUE(eventually([&] { return waiter.run([&] { return pool.resume(); }); }))
        << "once the caller's other job has ended";

    waiter.run([&] {
        pool.setAside();
        return true;
    });
    ASSERT_TRUE(pool.trySubmit("h", other.job()));
    ASSERT_TRUE(eventually([&] { return other.started() == 1; }));
    ASSERT_TRUE(pool.trySubmit("b", [&served] { served.set_value(); }));
    EXPECT_TRUE(readable(pool.busyDescriptor()));
    EXPECT_FALSE(waiter.run([&] { return pool.resume(); })) << "another caller's job waits";
    waiter.end();
    waitFor(done);
    other.open();
}

TEST(WorkPoolTest, StopLetsTheRunningJobFinishAndDropsTheQueuedOnes) {
    std::atomic<int> ran{0};
    Gate gate;
    {
        WorkPool pool(1, 10, 1);
        ASSERT_TRUE(pool.trySubmit("a", [&] {
            gate.job()();
            ++ran;
        }));
        ASSERT_TRUE(eventually([&] { return pool.queued() == 0; }));
        for (int i = 0; i < 3; ++i)
            ASSERT_TRUE(pool.trySubmit("a", [&] { ran += 10; }));
        pool.stop();
        EXPECT_EQ(pool.queued(), 0u);
        EXPECT_FALSE(pool.trySubmit("a", [&] { ran += 100; }));
        gate.open();
    } // joins the thread
    EXPECT_EQ(ran, 1);
}

// A worker kept by a connection watches the busy descriptor to give its thread back to a job that
// would otherwise wait.
TEST(WorkPoolTest, TheBusyDescriptorIsReadableWhileAJobWaitsForAThread) {
    WorkPool pool(1, 10, 1);
    const int busy = pool.busyDescriptor();
    EXPECT_FALSE(readable(busy)) << "nothing waits";
    Gate gate;
    ASSERT_TRUE(pool.trySubmit("a", gate.job()));
    ASSERT_TRUE(eventually([&] { return pool.queued() == 0; }));
    EXPECT_FALSE(readable(busy)) << "the job has its thread";
    std::promise<void> finished;
    auto done = finished.get_future();
    ASSERT_TRUE(pool.trySubmit("a", [&finished] { finished.set_value(); }));
    EXPECT_FALSE(readable(busy)) << "a job of a caller running all it may waits for that caller";
    ASSERT_TRUE(pool.trySubmit("b", [] {}));
    EXPECT_TRUE(readable(busy)) << "another caller's job waits";
    gate.open();
    waitFor(done);
    EXPECT_FALSE(readable(busy)) << "taken";
    pool.stop();
    EXPECT_TRUE(readable(busy)) << "stopping";
}

} // namespace
} // namespace velmora::gateway
