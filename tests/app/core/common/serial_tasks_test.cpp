/*
 * Checks that SerialTasks finishes its jobs in the order they were requested, and that a job that
 * throws reaches its own requester without stopping the jobs behind it. Three coroutines hand
 * timed jobs to one queue; each job notes its name when its wait is over, and each wrapper notes a
 * failure. The waits run against the request order, 60, 5 and 1 ms, so jobs run side by side would
 * finish as third, second, first.
 */
#include "app/core/common/serial_tasks.h"
#include "tests/support/run_task.h"

#include <QCoro/QCoroTimer>
#include <QTimer>
#include <gtest/gtest.h>
#include <stdexcept>

namespace velmora::app {
namespace {

// A job that waits a little, so that later requests queue behind it, then notes its name.
SerialTasks::Job slowJob(QStringList* done, QString name, int waitMs, bool fails = false) {
    // The coroutine reads its captures through this closure, so whoever holds the Job must keep it
    // until the coroutine has ended.
    return [done, name, waitMs, fails]() -> QCoro::Task<void> {
        QTimer timer;
        timer.setSingleShot(true);
        timer.start(waitMs);
        co_await timer;
        // Noted before the throw, so a failing job still shows its place in the order.
        done->append(name);
        if (fails)
            throw std::runtime_error("store refused");
    };
}

QCoro::Task<void> runQuietly(SerialTasks& tasks, SerialTasks::Job job, QStringList* failures,
                             QString name) {
    // The failure ends here, so awaiting a wrapper later does not throw and cut requestThree
    // short.
    try {
        co_await tasks.run(std::move(job));
    } catch (const std::exception&) {
        failures->append(name);
    }
}

QCoro::Task<void> requestThree(SerialTasks& tasks, QStringList* done, QStringList* failures) {
    // Asked at nearly the same time; the first is the slowest.
    QCoro::Task<void> first = runQuietly(tasks, slowJob(done, QStringLiteral("first"), 60),
                                         failures, QStringLiteral("first"));
    QCoro::Task<void> second = runQuietly(tasks, slowJob(done, QStringLiteral("second"), 5, true),
                                          failures, QStringLiteral("second"));
    QCoro::Task<void> third = runQuietly(tasks, slowJob(done, QStringLiteral("third"), 1), failures,
                                         QStringLiteral("third"));
    co_await tasks.idle();
    // An idle queue does not by itself show that the wrappers have resumed and noted their
    // failures, so each one is awaited as well before the lists are compared.
    co_await std::move(first);
    co_await std::move(second);
    co_await std::move(third);
}

TEST(SerialTasks, JobsRunInRequestOrderAndAFailureStopsOnlyItself) {
    SerialTasks tasks;
    QStringList done;
    QStringList failures;
    test::runTask(requestThree(tasks, &done, &failures));
    EXPECT_EQ(done, (QStringList{QStringLiteral("first"), QStringLiteral("second"),
                                 QStringLiteral("third")}));
    EXPECT_EQ(failures, QStringList{QStringLiteral("second")});
}

} // namespace
} // namespace velmora::app
