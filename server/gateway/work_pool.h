#pragma once

#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <functional>
#include <list>
#include <mutex>
#include <set>
#include <string>
#include <string_view>
#include <thread>
#include <unordered_map>
#include <utility>
#include <vector>

namespace velmora::gateway {

// A fixed set of threads running jobs from a bounded queue, shared fairly between the callers
// that send them (a caller is named by a key: the gateway's is the client's address). Each
// caller's jobs run in the order it sent them. A free thread takes the next job of the caller
// running the fewest jobs at the moment (among equals, the one that has waited longest), and one
// caller runs at most `threadsPerKey` at once, so that the rest stay free for anyone else: one
// caller's queue of slow jobs never makes another's wait behind it. When the queue is full, a job
// from a caller with fewer waiting than the caller with the most takes the place of that caller's
// newest waiting job, which is dropped (told through its `dropped` function). The gateway's
// database work runs here, apart from the threads that read and write sockets.
class WorkPool {
public:
    WorkPool(size_t threads, size_t maxQueued, size_t threadsPerKey);
    ~WorkPool();
    WorkPool(const WorkPool&) = delete;
    WorkPool& operator=(const WorkPool&) = delete;

    // False when the pool is stopping, or when the queue is full and the job may take no other
    // caller's place: the job is not taken. `dropped` runs on the thread of a later trySubmit
    // whose job took this one's place (outside the pool's lock), or on the thread of stop().
    bool trySubmit(std::string_view key, std::function<void()> job,
                   std::function<void()> dropped = nullptr);
    void stop(); // lets running jobs finish, drops queued ones (telling each)
    size_t queued();

    // Inside a job that keeps its thread waiting for something else (a client's next request):
    // while set aside it does not count as one of its caller's running jobs. resume() counts it
    // again and is false, leaving it set aside, when the caller has jobs waiting or as many running
    // as it may, or when a job waits that no idle thread is about to take: the job should end then.
    void setAside();
    bool resume();
    // A descriptor that polls readable while a job waits that no idle thread is about to take
    // (and once the pool stops): a job that keeps its thread waiting for something else polls it
    // too, and gives its thread back when it turns readable.
    int busyDescriptor() const { return busy_; }

private:
    struct Job {
        std::function<void()> run;
        std::function<void()> dropped;
    };
    struct Lane; // one caller's
    using Shelf = std::list<Lane*>;
    struct Lane {
        std::string key;
        std::deque<Job> jobs; // waiting, oldest first
        size_t running = 0;   // jobs on a thread, not set aside
        size_t onThreads = 0; // jobs on a thread, set aside or not
        bool shelved = false; // in shelves_[running]: it has jobs waiting and may run one more
        Shelf::iterator onShelf;
    };
    // The job a thread runs, for setAside and resume.
    struct Turn {
        WorkPool* pool = nullptr;
        Lane* lane = nullptr;
        bool counted = false;
    };

    void run();
    // Applies `change` to the lane, then keeps the shelves, the ranking by waiting jobs and the
    // count of jobs that may start current (with the mutex held).
    template <typename Change> void update(Lane& lane, Change change);
    size_t mayStart(const Lane& lane) const;
    void forgetIfDone(Lane& lane);
    void updateBusy(); // with the mutex held

    const size_t threadsPerKey_;
    const size_t maxQueued_;
    bool stopping_ = false;
    size_t waiting_ = 0;   // threads waiting for a job
    size_t queued_ = 0;    // jobs waiting, all callers
    size_t startable_ = 0; // waiting jobs that an idle thread may start now
    bool busySignalled_ = false;
    int busy_ = -1;
    std::mutex mutex_;
    std::condition_variable changed_;
    std::unordered_map<std::string, Lane> lanes_; // callers with jobs waiting or running
    // Lanes that may start a job, by how many they run; each shelf oldest first.
    std::vector<Shelf> shelves_;
    // Lanes with jobs waiting, by how many.
    std::set<std::pair<size_t, Lane*>> ranked_;
    std::vector<std::thread> threads_;

    static thread_local Turn* current_;
};

} // namespace velmora::gateway
