#pragma once

#include "platform/base/clock.h"

#include <QDateTime>
#include <chrono>
#include <memory>

namespace velmora::test {

// Sets the application's clock to a fixed instant for as long as it lives; advance() moves it on.
class FixedClock {
public:
    explicit FixedClock(const QDateTime& instant)
        : m_now(std::make_shared<QDateTime>(instant.toUTC())) {
        Clock::setSource([now = m_now] { return *now; });
    }
    ~FixedClock() { Clock::setSource({}); }
    FixedClock(const FixedClock&) = delete;
    FixedClock& operator=(const FixedClock&) = delete;

    void advance(std::chrono::seconds by) { *m_now = m_now->addSecs(by.count()); }

private:
    std::shared_ptr<QDateTime> m_now;
};

} // namespace velmora::test
