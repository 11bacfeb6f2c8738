#pragma once

#include <QCoro/QCoroTask>
#include <cstddef>
#include <exception>
#include <optional>
#include <tuple>
#include <utility>

namespace velmora::app {

namespace when_all_detail {

template <typename T>
QCoro::Task<void> settle(QCoro::Task<T>& read, std::optional<T>& value,
                         std::exception_ptr& failure) {
    try {
        value = co_await std::move(read);
    } catch (...) {
        if (!failure)
            failure = std::current_exception();
    }
}

template <typename... T, std::size_t... I>
QCoro::Task<void> settleEach(std::tuple<QCoro::Task<T>...>& reads,
                             std::tuple<std::optional<T>...>& values, std::exception_ptr& failure,
                             std::index_sequence<I...>) {
    (co_await settle(std::get<I>(reads), std::get<I>(values), failure), ...);
}

} // namespace when_all_detail

// Independent reads side by side. A task runs from the moment it is made, so the slowest read
// sets the wait, not their sum. Every read is awaited to its end before the first failure is
// thrown, so none outlives the caller's frame.
//
//   QCoro::Task<std::tuple<QJsonArray, QJsonArray>> reads =
//       whenAll(service.classes(), service.students());
//   const auto [classes, students] = co_await std::move(reads);
template <typename... T> QCoro::Task<std::tuple<T...>> whenAll(QCoro::Task<T>... reads) {
    std::tuple<QCoro::Task<T>...> pending(std::move(reads)...);
    std::tuple<std::optional<T>...> values;
    std::exception_ptr failure;
    co_await when_all_detail::settleEach(pending, values, failure, std::index_sequence_for<T...>());
    if (failure)
        std::rethrow_exception(failure);
    co_return std::apply([](auto&... value) { return std::tuple<T...>(std::move(*value)...); },
                         values);
}

} // namespace velmora::app
