#pragma once

#include "app/core/common/shared_client.h"

#include <QCoro/QCoroTask>
#include <QJsonArray>
#include <QList>
#include <QPair>
#include <QString>

namespace velmora::backend {
class BackendClient;
}

namespace velmora::app::statistics {

// The staffing readiness preview: the school's current staff accounts (inactive ones left out,
// on leave counted), how many lack a qualification or an HR profile, and how many hold each role.
struct GesStaffingStatistics {
    int staffCount = 0;
    int missingQualification = 0;
    int missingHrProfiles = 0;
    int qualificationsRecorded = 0;
    QList<QPair<QString, int>> roleCounts; // in the order the roles were first met

    // From the rows of the staff directory; a row without an id, or repeated, counts once at most.
    static GesStaffingStatistics fromRows(const QJsonArray& staffRows);
};

// The preview of the caller's school, read from the staff directory.
class GesStaffingStatisticsService {
public:
    explicit GesStaffingStatisticsService(backend::BackendClient& client = sharedClient());
    QCoro::Task<GesStaffingStatistics> load();

private:
    backend::BackendClient& m_client;
};

} // namespace velmora::app::statistics
