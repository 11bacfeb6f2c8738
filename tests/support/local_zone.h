#pragma once

#include <QByteArray>
#include <QtGlobal>
#include <time.h>

namespace velmora::test {

// Sets the machine's zone, in which local times are shown, for as long as it lives, and puts
// back the zone before. A test of local times runs in a zone apart from UTC, the zone of the
// machines the tests run on, where a time shown without conversion would look right.
class LocalZone {
public:
    // Five and a half hours ahead of UTC all year, written as the C library reads it without
    // the zone database.
    static constexpr const char* aheadOfUtc = "XST-5:30";

    explicit LocalZone(const char* zone)
        : m_had(qEnvironmentVariableIsSet("TZ"))
        , m_before(qgetenv("TZ")) {
        qputenv("TZ", zone);
        tzset();
    }
    ~LocalZone() {
        if (m_had)
            qputenv("TZ", m_before);
        else
            qunsetenv("TZ");
        tzset();
    }
    LocalZone(const LocalZone&) = delete;
    LocalZone& operator=(const LocalZone&) = delete;

private:
    bool m_had;
    QByteArray m_before;
};

} // namespace velmora::test
