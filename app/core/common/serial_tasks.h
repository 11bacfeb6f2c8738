#pragma once

#include <QCoro/QCoroTask>
#include <coroutine>
#include <deque>
#include <functional>
#include <memory>

namespace velmora::app {

// Runs asynchronous jobs one after the other, in the order they were asked for, so that writes
// of the same thing reach their store in request order and the newest wins. The queue outlives
// its owner: a job queued by an owner that is gone still runs.
class SerialTasks {
public:
    using Job = std::function<QCoro::Task<void>()>;

    // Runs job once every job queued before it has finished; completes when job has run. The
    // job's failure reaches this caller only; later jobs still run.
    QCoro::Task<void> run(Job job);
    // Completes when every job queued so far has finished.
    QCoro::Task<void> idle();

private:
    struct State {
        bool busy = false;
        std::deque<std::coroutine_handle<>> waiting;
    };
    struct Turn;

    std::shared_ptr<State> m_state = std::make_shared<State>();
};

} // namespace velmora::app
