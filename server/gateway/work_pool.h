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
    // A descriptor that polls readable while a job waits that no idle thread is about to take
    // (and once the pool stops): a job that keeps its thread waiting for something else polls it
    // too, and gives its thread back when it turns readable.
    int busyDescriptor() const { return busy_; }

private:
    void run();
    void updateBusy(); // with the mutex held

    size_t maxQueued_;
    bool stopping_ = false;
    size_t waiting_ = 0; // threads waiting for a job
    bool busySignalled_ = false;
    int busy_ = -1;
    std::mutex mutex_;
    std::condition_variable changed_;
    std::deque<std::function<void()>> queue_;
    std::vector<std::thread> threads_;
};

} // namespace velmora::gateway
