/*
 * Answers the time queries through now(), which asks the function held in source(), or the system
 * clock while that is empty.
 */
#include "platform/base/clock.h"

namespace velmora {

namespace {

// A function-local static is built on first use, so code running during static initialisation can
// already ask for the time.
std::function<QDateTime()>& source() {
    static std::function<QDateTime()> current;
    return current;
}

} // namespace

QDateTime Clock::now() {
    return source() ? source()().toUTC() : QDateTime::currentDateTimeUtc();
}

qint64 Clock::secondsSinceEpoch() {
    return now().toSecsSinceEpoch();
}

qint64 Clock::msecsSinceEpoch() {
    return now().toMSecsSinceEpoch();
}

QDate Clock::today() {
    return now().toLocalTime().date();
}

void Clock::setSource(std::function<QDateTime()> newSource) {
    source() = std::move(newSource);
}

} // namespace velmora
