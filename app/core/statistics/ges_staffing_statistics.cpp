/*
 * Reduces the staff directory to a headcount, counts of gaps and a tally per role in a single
 * pass. The service only fetches the rows; the counting sits in a static function that needs no
 * client. Rows are filtered before any counter moves, so staffCount equals missingQualification
 * plus qualificationsRecorded, and also the sum of the role counts.
 */
#include "app/core/statistics/ges_staffing_statistics.h"

#include "app/core/common/row_values.h"
#include "app/core/staff/staff_hr_service.h"
#include "app/core/statistics/ges_staffing_detail.h"

#include <QSet>

namespace velmora::app::statistics {

GesStaffingStatistics GesStaffingStatistics::fromRows(const QJsonArray& staffRows) {
    GesStaffingStatistics statistics;
    QSet<QString> counted;
    for (const QJsonValue& value : staffRows) {
        const QJsonObject row = value.toObject();
        const QString id = textOf(row.value(QStringLiteral("id")));
        if (id.isEmpty() || counted.contains(id))
            continue;
        if (isInactiveStaff(row))
            continue;
        // An id is remembered only when its row is counted, so an inactive row does not block a
        // later active row with the same id.
        counted.insert(id);
        const std::optional<QJsonObject> profile = staffProfileOf(row);
        // Without a profile the qualification is empty, so that person raises both
        // missingQualification and missingHrProfiles. Three staff, one qualified, one with a blank
        // qualification and one without a profile, give 1 recorded, 2 missing and 1 missing
        // profile.
        const QString qualification =
            profile ? textOf(profile->value(QStringLiteral("qualification"))).trimmed() : QString();
        const QJsonValue roleValue = row.value(QStringLiteral("role"));
        const QString role = roleValue.isNull() || roleValue.isUndefined()
                                 ? QStringLiteral("unknown")
                                 : textOf(roleValue);
        // A list is searched instead of a hash because the order of first appearance must survive:
        // teacher, admin, teacher gives teacher 2, then admin 1.
        auto entry =
            std::find_if(statistics.roleCounts.begin(), statistics.roleCounts.end(),
                         [&role](const QPair<QString, int>& pair) { return pair.first == role; });
        if (entry == statistics.roleCounts.end())
            statistics.roleCounts.append({role, 1});
        else
            ++entry->second;
        ++statistics.staffCount;
        if (qualification.isEmpty())
            ++statistics.missingQualification;
        else
            ++statistics.qualificationsRecorded;
        if (!profile)
            ++statistics.missingHrProfiles;
    }
    return statistics;
}

GesStaffingStatisticsService::GesStaffingStatisticsService(backend::BackendClient& client)
    : m_client(client) {}

QCoro::Task<GesStaffingStatistics> GesStaffingStatisticsService::load() {
    const QJsonArray rows = co_await staff::StaffHrService(m_client).staff();
    co_return GesStaffingStatistics::fromRows(rows);
}

} // namespace velmora::app::statistics
