#include "app/core/common/serial_tasks.h"

#include <QCoreApplication>
#include <QMetaObject>

namespace velmora::app {

// Waits while another job runs; the job before hands the queue over without freeing it.
struct SerialTasks::Turn {
    State* state;
    bool await_ready() const noexcept { return !state->busy; }
    void await_suspend(std::coroutine_handle<> waiter) { state->waiting.push_back(waiter); }
    void await_resume() const noexcept {}
};

QCoro::Task<void> SerialTasks::run(Job job) {
    const std::shared_ptr<State> state = m_state;
    if (state->busy)
        co_await Turn{state.get()};
    state->busy = true;
    std::exception_ptr failure;
    try {
        co_await job();
    } catch (...) {
        failure = std::current_exception();
    }
    if (state->waiting.empty()) {
        state->busy = false;
    } else {
        // The next job starts on a later turn of the event loop, not inside this one's frame.
        const std::coroutine_handle<> next = state->waiting.front();
        state->waiting.pop_front();
        QMetaObject::invokeMethod(
            QCoreApplication::instance(), [next] { next.resume(); }, Qt::QueuedConnection);
    }
    if (failure)
        std::rethrow_exception(failure);
}

QCoro::Task<void> SerialTasks::idle() {
    Job nothing = []() -> QCoro::Task<void> { co_return; };
    co_await run(std::move(nothing));
}

} // namespace velmora::app
