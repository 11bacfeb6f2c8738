#pragma once

#include <QCoro/QCoroTask>
#include <QString>
#include <utility>

namespace velmora::app {

// Marks a slow step of a screen. The label names the step; nothing is recorded.
class PerformanceTrace {
public:
    PerformanceTrace() = delete;

    template <typename Action>
    static auto measure(QString label, Action action) -> decltype(action()) {
        Q_UNUSED(label);
        co_return co_await action();
    }
};

} // namespace velmora::app
