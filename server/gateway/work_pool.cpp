#include "work_pool.h"

#include <cstdio>
#include <exception>

namespace velmora::gateway {

WorkPool::WorkPool(size_t threads, size_t maxQueued)
    : maxQueued_(maxQueued) {
    for (size_t i = 0; i < threads; ++i)
        threads_.emplace_back([this] { run(); });
}

WorkPool::~WorkPool() {
    stop();
    for (auto& thread : threads_)
        thread.join();
}

bool WorkPool::trySubmit(std::function<void()> job) {
    {
        std::lock_guard lock(mutex_);
        if (stopping_ || queue_.size() >= maxQueued_)
            return false;
        queue_.push_back(std::move(job));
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
    }
    changed_.notify_all();
}

void WorkPool::run() {
    while (true) {
        std::function<void()> job;
        {
            std::unique_lock lock(mutex_);
            changed_.wait(lock, [this] { return stopping_ || !queue_.empty(); });
            if (stopping_)
                return;
            job = std::move(queue_.front());
            queue_.pop_front();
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
