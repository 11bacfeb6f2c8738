/*
 * Jobs wait in one lane per key, and the pool's threads take them from the lowest shelf that holds
 * a lane. One mutex guards all of it, and each change to a lane's waiting or running jobs goes
 * through update(), so that the shelves, the ranking and the counts agree whenever the mutex is
 * free. A thread's Turn ties the job it runs to its lane, which lets setAside() and resume() work
 * without an argument. Functions given by callers run with the mutex released.
 */
#include "work_pool.h"

#include <algorithm>
#include <cstdio>
#include <exception>
#include <optional>
#include <stdexcept>
#include <sys/eventfd.h>
#include <unistd.h>

namespace velmora::gateway {

thread_local WorkPool::Turn* WorkPool::current_ = nullptr;

// The limit per key is kept between 1 and the number of threads: with 4 threads, 9 becomes 4 and 0
// becomes 1. There is one shelf for each running count below the limit, so a lane at its limit has
// no shelf.
WorkPool::WorkPool(size_t threads, size_t maxQueued, size_t threadsPerKey)
    : threadsPerKey_(std::clamp<size_t>(threadsPerKey, 1, std::max<size_t>(threads, 1)))
    , maxQueued_(maxQueued)
    , busy_(::eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC))
    , shelves_(threadsPerKey_) {
    if (busy_ < 0)
        throw std::runtime_error("no descriptor left for the work pool");
    for (size_t i = 0; i < threads; ++i)
        threads_.emplace_back([this] { run(); });
}

WorkPool::~WorkPool() {
    // The descriptor is closed only after the last join, since a job still running may be polling
    // it.
    stop();
    for (auto& thread : threads_)
        thread.join();
    ::close(busy_);
}

bool WorkPool::trySubmit(std::string_view key, std::function<void()> job,
                         std::function<void()> dropped) {
    Job given{std::move(job), std::move(dropped)};
    std::optional<Job> displaced; // destroyed, like `given` if refused, outside the lock
    bool startable = false;
    {
        std::lock_guard lock(mutex_);
        if (stopping_)
            return false;
        // Map nodes keep their address when the table grows, so the shelves, the ranking and the
        // turns can hold plain pointers to lanes.
        const auto [found, added] = lanes_.try_emplace(std::string(key));
        Lane& lane = found->second;
        if (added)
            lane.key = found->first;
        if (queued_ >= maxQueued_) {
            Lane* heaviest = ranked_.empty() ? nullptr : ranked_.rbegin()->second;
            // Taking a place must leave the heaviest lane no shorter than this one. With 5 waiting
            // there and 3 here the job gets in (4 and 4); with 4 here it is refused. This also
            // refuses the heaviest lane itself.
            if (heaviest == nullptr || heaviest->jobs.size() <= lane.jobs.size() + 1) {
                // A lane made just above for a refused job would otherwise stay in the map, empty.
                forgetIfDone(lane);
                return false;
            }
            update(*heaviest, [&] {
                displaced = std::move(heaviest->jobs.back());
                heaviest->jobs.pop_back();
            });
            forgetIfDone(*heaviest);
        }
        const size_t before = startable_;
        update(lane, [&] { lane.jobs.push_back(std::move(given)); });
        // A lane that has reached its limit gains a waiting job but nothing to start, so no thread
        // is woken. With a limit of 2, one running and one already waiting, the count stays at 1.
        startable = startable_ > before;
        updateBusy();
    }
    if (startable)
        changed_.notify_one();
    // Called without the mutex, which is not recursive, so the function may use the pool again.
    if (displaced && displaced->dropped)
        displaced->dropped();
    return true;
}

size_t WorkPool::queued() {
    std::lock_guard lock(mutex_);
    return queued_;
}

void WorkPool::stop() {
    std::vector<Job> dropped; // destroyed outside the lock
    {
        std::lock_guard lock(mutex_);
        // Set under the same lock that empties the lanes: no later trySubmit can refill them.
        stopping_ = true;
        std::vector<Lane*> lanes;
        for (auto& [key, lane] : lanes_)
            lanes.push_back(&lane);
        // Lanes with a job on a thread stay until it ends.
        for (Lane* lane : lanes) {
            update(*lane, [&] {
                for (auto& job : lane->jobs)
                    dropped.push_back(std::move(job));
                lane->jobs.clear();
            });
            // This may erase the lane from the map, which is why the loop goes over a separate
            // list of pointers.
            forgetIfDone(*lane);
        }
        updateBusy();
    }
    // Every idle thread has to wake and return, or the destructor's join would wait for ever.
    changed_.notify_all();
    for (Job& job : dropped) {
        if (job.dropped)
            job.dropped();
    }
}

// Does nothing on a thread that is not this pool's, or when the job is set aside already. Only
// `running` goes down; `onThreads` still holds the lane in the map for resume().
void WorkPool::setAside() {
    Turn* turn = current_;
    if (turn == nullptr || turn->pool != this || turn->lane == nullptr || !turn->counted)
        return;
    bool startable = false;
    {
        std::lock_guard lock(mutex_);
        const size_t before = startable_;
        update(*turn->lane, [&] { --turn->lane->running; });
        turn->counted = false;
        startable = startable_ > before;
        updateBusy();
    }
    if (startable)
        changed_.notify_one();
}

bool WorkPool::resume() {
    Turn* turn = current_;
    if (turn == nullptr || turn->pool != this || turn->lane == nullptr)
        return false;
    if (turn->counted)
        return true;
    std::lock_guard lock(mutex_);
    Lane& lane = *turn->lane;
    // With 2 jobs startable and 1 idle thread, one job needs this thread, so the caller must give
    // it up.
    if (stopping_ || !lane.jobs.empty() || lane.running >= threadsPerKey_ || startable_ > waiting_)
        return false;
    update(lane, [&] { ++lane.running; }); // nothing waits in the lane: nothing else changes
    turn->counted = true;
    return true;
}

// With a limit of 3, one running and 5 waiting, 2 may start.
size_t WorkPool::mayStart(const Lane& lane) const {
    return lane.running < threadsPerKey_ ? std::min(lane.jobs.size(), threadsPerKey_ - lane.running)
                                         : 0;
}

template <typename Change> void WorkPool::update(Lane& lane, Change change) {
    const size_t runningBefore = lane.running;
    const size_t waitingBefore = lane.jobs.size();
    // The lane's old share of the total is taken out before the change and its new share added
    // after it.
    startable_ -= mayStart(lane);
    change();
    startable_ += mayStart(lane);
    queued_ = queued_ - waitingBefore + lane.jobs.size();
    if (waitingBefore != lane.jobs.size()) {
        // The ranking is sorted by the count, so the entry can only be found under the count from
        // before the change.
        if (waitingBefore > 0)
            ranked_.erase({waitingBefore, &lane});
        if (!lane.jobs.empty())
            ranked_.emplace(lane.jobs.size(), &lane);
    }
    // A lane keeps its turn on its shelf while only its waiting jobs change.
    const bool ready = !lane.jobs.empty() && lane.running < threadsPerKey_;
    if (lane.shelved && (!ready || lane.running != runningBefore)) {
        // The lane still lies on the shelf of its old running count, though `running` has already
        // moved on.
        shelves_[runningBefore].erase(lane.onShelf);
        lane.shelved = false;
    }
    if (ready && !lane.shelved) {
        Shelf& shelf = shelves_[lane.running];
        // Joining at the end puts the lane behind those already waiting with the same running
        // count.
        lane.onShelf = shelf.insert(shelf.end(), &lane);
        lane.shelved = true;
    }
}

// Goes by `onThreads`, since a job set aside still points to its lane. The reference may be dead
// after this call.
void WorkPool::forgetIfDone(Lane& lane) {
    if (lane.jobs.empty() && lane.onThreads == 0)
        lanes_.erase(lanes_.find(lane.key));
}

// Each waiting thread takes one job that may start when it wakes: only jobs beyond those need a
// thread that is kept by a job. The descriptor changes only when that answer does.
void WorkPool::updateBusy() {
    const bool busy = stopping_ || startable_ > waiting_;
    if (busy == busySignalled_)
        return;
    uint64_t count = 1;
    const ssize_t done =
        busy ? ::write(busy_, &count, sizeof count) : ::read(busy_, &count, sizeof count);
    // Remembered only when the transfer succeeded, so a failed one is tried again at the next
    // call.
    if (done == static_cast<ssize_t>(sizeof count))
        busySignalled_ = busy;
}

void WorkPool::run() {
    Turn turn;
    turn.pool = this;
    current_ = &turn;
    while (true) {
        Job job;
        {
            std::unique_lock lock(mutex_);
            if (turn.lane != nullptr) {
                Lane& done = *turn.lane;
                update(done, [&] {
                    // A job that ended while set aside was already taken off `running`.
                    if (turn.counted)
                        --done.running;
                    --done.onThreads;
                });
                turn.lane = nullptr;
                forgetIfDone(done);
            }
            ++waiting_;
            changed_.wait(lock, [this] { return stopping_ || startable_ > 0; });
            --waiting_;
            if (stopping_)
                return;
            // The caller running the fewest jobs; among equals, the one that has waited longest.
            const auto shelf = std::find_if(shelves_.begin(), shelves_.end(),
                                            [](const Shelf& lanes) { return !lanes.empty(); });
            // A startable job means a lane on some shelf, so the search above always finds one.
            Lane& lane = *shelf->front();
            update(lane, [&] {
                job = std::move(lane.jobs.front());
                lane.jobs.pop_front();
                ++lane.running;
                ++lane.onThreads;
            });
            turn.lane = &lane;
            turn.counted = true;
            updateBusy();
        }
        // A job that fails ends alone: the thread stays for the next one.
        try {
            job.run();
        } catch (const std::exception& failure) {
            std::fprintf(stderr, "a job failed: %s\n", failure.what());
        } catch (...) {
            std::fprintf(stderr, "a job failed\n");
        }
    }
}

} // namespace velmora::gateway
