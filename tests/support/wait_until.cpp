/*
 * Two ways to wait for a condition: waitUntil checks it between event passes it drives itself,
 * waitInEventLoop checks it from a timer inside a nested loop. Both stretch their timeout through
 * patience(), so a caller passes the plain limit.
 */
#include "tests/support/wait_until.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QEventLoop>
#include <QThread>
#include <QTimer>

namespace velmora::test {

#ifndef VELMORA_TEST_SLOWNESS
#define VELMORA_TEST_SLOWNESS 1
#endif

// With a slowness of 5, a limit of 10 s becomes 50 s.
std::chrono::milliseconds patience(std::chrono::milliseconds limit) {
    return limit * VELMORA_TEST_SLOWNESS;
}

bool waitUntil(const std::function<bool()>& condition, std::chrono::milliseconds timeout) {
    QDeadlineTimer deadline(patience(timeout));
    while (!condition()) {
        // Comes after the condition, so even a zero timeout checks it once.
        if (deadline.hasExpired())
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        // As the application's own loop does: what was closed with deleteLater() goes, which
        // processEvents() alone leaves to a loop that is never run here.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QThread::msleep(2);
    }
    return true;
}

bool waitInEventLoop(const std::function<bool()>& condition, std::chrono::milliseconds timeout) {
    if (condition())
        return true;
    QEventLoop loop;
    bool met = false;
    QTimer look;
    look.setInterval(10);
    QObject::connect(&look, &QTimer::timeout, &loop, [&] {
        if (condition()) {
            met = true;
            loop.quit();
        }
    });
    // Ending the loop from here leaves met false, which reports the timeout.
    QTimer::singleShot(patience(timeout), &loop, &QEventLoop::quit);
    look.start();
    loop.exec();
    return met;
}

} // namespace velmora::test
