#pragma once

#include "platform/base/errors.h"

#include <QCoro/QCoroTask>
#include <QCoro/QCoroTimer>
#include <QTimer>
#include <chrono>
#include <exception>
#include <memory>
#include <optional>
#include <type_traits>

namespace velmora::app {

namespace deadline_detail {

struct DeleteLater {
    void operator()(QObject* object) const { object->deleteLater(); }
};

template <typename T> struct Race {
    std::optional<std::conditional_t<std::is_void_v<T>, bool, T>> value;
    std::exception_ptr error;
    bool settled = false;
    // Fires at the deadline, or at once when the work settles first; gone once the wait ended.
    std::unique_ptr<QTimer, DeleteLater> timer{new QTimer};
};

// A free coroutine (not a lambda) so that its arguments live in its frame.
template <typename T> QCoro::Task<void> settle(QCoro::Task<T> work, std::shared_ptr<Race<T>> race) {
    try {
        if constexpr (std::is_void_v<T>) {
            co_await std::move(work);
            race->value.emplace(true);
        } else {
            race->value.emplace(co_await std::move(work));
        }
    } catch (...) {
        race->error = std::current_exception();
    }
    race->settled = true;
    if (race->timer)
        race->timer->start(0);
}

} // namespace deadline_detail

// Waits for work at most limit; past it throws TimeoutError with message, and whatever the
// work still does afterwards is dropped.
template <typename T>
QCoro::Task<T> withDeadline(QCoro::Task<T> work, std::chrono::milliseconds limit, QString message) {
    auto race = std::make_shared<deadline_detail::Race<T>>();
    race->timer->setSingleShot(true);
    deadline_detail::settle<T>(std::move(work), race);
    if (!race->settled) {
        race->timer->start(limit);
        // The timer's own awaiter: awaiting its timeout signal would hand a queued call the
        // signal's private tag as a null reference.
        co_await *race->timer;
    }
    race->timer.reset();
    if (!race->settled)
        throw TimeoutError(message);
    if (race->error)
        std::rethrow_exception(race->error);
    if constexpr (!std::is_void_v<T>)
        co_return std::move(*race->value);
}

} // namespace velmora::app
