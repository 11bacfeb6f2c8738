#pragma once

#include <condition_variable>
#include <cstddef>
#include <deque>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

namespace velmora::gateway {

// A fixed set of threads taking jobs in arrival order from a bounded queue. The gateway's
// database work runs here, apart from the threads that read and write sockets.
class WorkPool {
public:
    WorkPool(size_t threads, size_t maxQueued);
    ~WorkPool();
    WorkPool(const WorkPool&) = delete;
    WorkPool& operator=(const WorkPool&) = delete;

    // False when the queue is full or the pool is stopping: the job is not taken.
    bool trySubmit(std::function<void()> job);
    void stop(); // lets running jobs finish, drops queued ones
    size_t queued();

private:
    void run();

    size_t maxQueued_;
    bool stopping_ = false;
    std::mutex mutex_;
    std::condition_variable changed_;
    std::deque<std::function<void()>> queue_;
    std::vector<std::thread> threads_;
};

} // namespace velmora::gateway
