/*
 * Joins the staff directory with the school's saved classifications in memory, and writes single
 * classifications back. On loading, both lists are read one after the other, the classifications
 * are indexed by staff id and the directory is then walked, so the directory decides who appears.
 * Saving checks the values first, then that the caller is signed in, and only then sends the row.
 */
#include "app/core/statistics/ges_staffing_details_service.h"

#include "app/core/common/caller.h"
#include "app/core/common/my_school.h"
#include "app/core/common/row_values.h"
#include "app/core/staff/staff_hr_service.h"
#include "platform/backend/backend_client.h"
#include "platform/base/errors.h"

#include <QHash>
#include <QJsonArray>
#include <QSet>

namespace velmora::app::statistics {

// The client is held by reference and used again after suspensions, so both it and the service
// must outlive any task still running.
GesStaffingDetailsService::GesStaffingDetailsService(backend::BackendClient& client)
    : m_client(client) {}

QCoro::Task<QList<GesStaffingDetail>> GesStaffingDetailsService::load() {
    const MySchool school = co_await MySchool::resolve(m_client);
    const QJsonArray staff = co_await staff::StaffHrService(m_client).staff();
    const QJsonArray rows =
        co_await school
            .select(QStringLiteral("ges_staffing_details"),
                    QStringLiteral("staff_user_id,gender,teacher_training_status,reporting_level"))
            .execute();
    // If two classification rows carry the same staff id, the later one replaces the earlier.
    QHash<QString, QJsonObject> details;
    for (const QJsonValue& row : rows)
        details.insert(textOf(row[QStringLiteral("staff_user_id")]), row.toObject());

    QList<GesStaffingDetail> records;
    QSet<QString> taken;
    for (const QJsonValue& value : staff) {
        const QJsonObject row = value.toObject();
        const QString id = textOf(row.value(QStringLiteral("id")));
        if (taken.contains(id))
            continue;
        // The id is marked before the inactive check, so the first row of an id settles the
        // matter: if that row is inactive, a later row with the same id is skipped too.
        taken.insert(id);
        if (isInactiveStaff(row))
            continue;
        const auto found = details.constFind(id);
        // Staff without a saved classification still get a record. Its gender, training status and
        // level are absent, so isReady is false for it.
        records.append(GesStaffingDetail::fromRow(
            row, found == details.constEnd() ? std::nullopt : std::optional<QJsonObject>(*found)));
    }
    co_return records;
}

QCoro::Task<void> GesStaffingDetailsService::save(GesClassification classification) {
    // The match is exact, letter case and spaces included: "male" passes while "Male" is refused.
    if (!gesGenders.contains(classification.gender) ||
        !gesTrainingStatuses.contains(classification.teacherTrainingStatus) ||
        !gesReportingLevels.contains(classification.reportingLevel))
        throw FormatError(QStringLiteral("Invalid staffing classification."));
    const Caller me = co_await Caller::read(m_client);
    if (!me.isSignedIn())
        throw FormatError(QStringLiteral("Sign in before saving staffing data."));
    const MySchool school = me.school();
    const QJsonObject row = school.stamped({
        {QStringLiteral("staff_user_id"), classification.staffUserId},
        {QStringLiteral("gender"), classification.gender},
        {QStringLiteral("teacher_training_status"), classification.teacherTrainingStatus},
        {QStringLiteral("reporting_level"), classification.reportingLevel},
        {QStringLiteral("updated_by"), me.userId()},
    });
    backend::UpsertOptions options;
    // No id of the classification row is set above, so the staff member's id is what ties a
    // repeated save to the existing row.
    options.onConflict = QStringLiteral("staff_user_id");
    co_await m_client.from(QStringLiteral("ges_staffing_details")).upsert(row, options).execute();
}

} // namespace velmora::app::statistics
