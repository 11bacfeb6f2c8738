#pragma once

#include <QDate>
#include <QDateTime>
#include <functional>

namespace velmora {

// The wall clock of the whole application: code that needs the current time asks here, so a test
// can set the time once for everything it drives.
class Clock {
public:
    Clock() = delete;

    // The current instant in UTC.
    static QDateTime now();
    static qint64 secondsSinceEpoch();
    static qint64 msecsSinceEpoch();
    // Today's date in the local time zone.
    static QDate today();

    // Replaces the system clock by source; an empty source brings the system clock back.
    static void setSource(std::function<QDateTime()> source);
};

} // namespace velmora
