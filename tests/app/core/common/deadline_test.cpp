// withDeadline: the work's value or error when it ends in time, the timeout past the limit, and a
// late end dropped.
#include "app/core/common/deadline.h"
#include "tests/support/run_task.h"

#include <QAction>
#include <QCoreApplication>
#include <QCoro/QCoroSignal>
#include <QTimer>
#include <gtest/gtest.h>
#include <stdexcept>

namespace velmora::app {
namespace {

using namespace std::chrono_literals;

// Ends with value once gate is triggered, or at once without a gate; fails when asked to.
QCoro::Task<int> workUntil(QAction* gate, int value, bool fails) {
    if (gate)
        co_await qCoro(gate, &QAction::triggered);
    if (fails)
        throw std::runtime_error("work refused");
    co_return value;
}

QCoro::Task<int> boundedWork(QAction* gate, int value, bool fails,
                             std::chrono::milliseconds limit) {
    co_return co_await withDeadline(workUntil(gate, value, fails), limit,
                                    QStringLiteral("The work took too long."));
}

TEST(Deadline, WorkThatEndsInTimeGivesItsValueOrItsError) {
    EXPECT_EQ(test::runTask(boundedWork(nullptr, 3, false, 10s)), 3) << "ended before the wait";

    QAction gate;
    QTimer::singleShot(0, &gate, &QAction::trigger);
    EXPECT_EQ(test::runTask(boundedWork(&gate, 5, false, 10s)), 5) << "ended while waited for";

    QTimer::singleShot(0, &gate, &QAction::trigger);
    EXPECT_THROW(test::runTask(boundedWork(&gate, 5, true, 10s)), std::runtime_error);
}

TEST(Deadline, WorkPastItsLimitTimesOutAndItsLateEndIsDropped) {
    QAction gate;
    try {
        test::runTask(boundedWork(&gate, 7, false, 1ms));
        ADD_FAILURE() << "no timeout";
    } catch (const TimeoutError& error) {
        EXPECT_EQ(error.message(), QStringLiteral("The work took too long."));
    }
    // The work ends now, with nobody waiting for it any more.
    gate.trigger();
    QCoreApplication::sendPostedEvents();
    EXPECT_EQ(test::runTask(boundedWork(nullptr, 1, false, 10s)), 1);
}

} // namespace
} // namespace velmora::app
