#pragma once

#include <QCoro/QCoroTask>
#include <QEventLoop>
#include <QTimer>
#include <chrono>
#include <exception>
#include <memory>
#include <optional>
#include <stdexcept>
#include <type_traits>

namespace velmora::test {

struct TaskDeadlineExceeded : std::runtime_error {
    TaskDeadlineExceeded()
        : std::runtime_error("the task did not finish before its deadline") {}
};

namespace detail {
template <typename T> struct TaskState {
    using Value = std::conditional_t<std::is_void_v<T>, bool, T>;
    std::optional<Value> value;
    std::exception_ptr error;
    bool done = false;
    QEventLoop* loop = nullptr;
};

// A free coroutine (not a lambda) so its arguments live in the coroutine frame.
template <typename T>
QCoro::Task<void> drive(QCoro::Task<T> task, std::shared_ptr<TaskState<T>> state) {
    try {
        if constexpr (std::is_void_v<T>) {
            co_await std::move(task);
            state->value.emplace(true);
        } else {
            state->value.emplace(co_await std::move(task));
        }
    } catch (...) {
        state->error = std::current_exception();
    }
    state->done = true;
    if (state->loop)
        state->loop->quit();
}
} // namespace detail

// Runs a coroutine to completion on a local event loop. Throws TaskDeadlineExceeded when it has
// not finished by the deadline, and rethrows whatever the coroutine threw.
template <typename T>
T runTask(QCoro::Task<T> task, std::chrono::milliseconds deadline = std::chrono::seconds(30)) {
    auto state = std::make_shared<detail::TaskState<T>>();
    // Leaked on a missed deadline on purpose: the coroutine may still resume later.
    auto* driver = new QCoro::Task<void>(detail::drive<T>(std::move(task), state));
    if (!state->done) {
        QEventLoop loop;
        state->loop = &loop;
        QTimer::singleShot(deadline, &loop, &QEventLoop::quit);
        loop.exec();
        state->loop = nullptr;
    }
    if (!state->done)
        throw TaskDeadlineExceeded();
    delete driver;
    if (state->error)
        std::rethrow_exception(state->error);
    if constexpr (!std::is_void_v<T>)
        return std::move(*state->value);
}

} // namespace velmora::test
