#include "work_pool.h"

#include <cstdint>
#include <cstdio>
#include <exception>
#include <stdexcept>
#include <sys/eventfd.h>
#include <unistd.h>

namespace velmora::gateway {

WorkPool::WorkPool(size_t threads, size_t maxQueued)
    : maxQueued_(maxQueued)
    , busy_(::eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC)) {
    if (busy_ < 0)
        throw std::runtime_error("no descriptor left for the work pool");
    for (size_t i = 0; i < threads; ++i)
        threads_.emplace_back([this] { run(); });
}

WorkPool::~WorkPool() {
    stop();
    for (auto& thread : threads_)
        thread.join();
    ::close(busy_);
}

bool WorkPool::trySubmit(std::function<void()> job) {
    {
        std::lock_guard lock(mutex_);
        if (stopping_ || queue_.size() >= maxQueued_)
            return false;
        queue_.push_back(std::move(job));
        updateBusy();
    }
    changed_.notify_one();
    return true;
}

size_t WorkPool::queued() {
    std::lock_guard lock(mutex_);
    return queue_.size();
}

void WorkPool::stop() {
    {
        std::lock_guard lock(mutex_);
        stopping_ = true;
        queue_.clear();
        updateBusy();
    }
    changed_.notify_all();
}

// Each waiting thread takes one queued job when it wakes: only jobs beyond those need a thread
// that is kept by a job. The descriptor changes only when that answer does.
void WorkPool::updateBusy() {
    const bool busy = stopping_ || queue_.size() > waiting_;
    if (busy == busySignalled_)
        return;
    uint64_t count = 1;
    const ssize_t done =
        busy ? ::write(busy_, &count, sizeof count) : ::read(busy_, &count, sizeof count);
    if (done == static_cast<ssize_t>(sizeof count))
        busySignalled_ = busy;
}

void WorkPool::run() {
    while (true) {
        std::function<void()> job;
        {
            std::unique_lock lock(mutex_);
            ++waiting_;
            changed_.wait(lock, [this] { return stopping_ || !queue_.empty(); });
            --waiting_;
            if (stopping_)
                return;
            job = std::move(queue_.front());
            queue_.pop_front();
            updateBusy();
        }
        // A job that fails ends alone: the thread stays for the next one.
        try {
            job();
        } catch (const std::exception& failure) {
            std::fprintf(stderr, "a job failed: %s\n", failure.what());
        } catch (...) {
            std::fprintf(stderr, "a job failed\n");
        }
    }
}

} // namespace velmora::gateway
