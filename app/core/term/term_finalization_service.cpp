#include "app/core/term/term_finalization_service.h"

#include "app/core/common/paged_read.h"
#include "app/core/common/service_support.h"
#include "app/core/routing/staff_roles.h"
#include "platform/backend/backend_client.h"
#include "platform/base/errors.h"

namespace velmora::app::term {

namespace {

int countWithStatus(const QJsonArray& rows, const QString& status) {
    int count = 0;
    for (const QJsonValue& row : rows) {
        const QJsonValue value = row.toObject().value(QStringLiteral("status"));
        if (value.isString() && value.toString() == status)
            ++count;
    }
    return count;
}

} // namespace

TermFinalizationService::TermFinalizationService(backend::BackendClient& client)
    : m_client(client) {}

QCoro::Task<QJsonArray> TermFinalizationService::academicYears() {
    co_return co_await readSchoolYears(m_client);
}

QCoro::Task<QJsonArray> TermFinalizationService::terms(QString yearId) {
    co_return co_await readYearTerms(m_client, yearId);
}

QCoro::Task<QJsonObject> TermFinalizationService::overview(QString termId) {
    const QString school = co_await signedInSchoolId(m_client);
    const QJsonArray periods =
        co_await m_client.from(QStringLiteral("assessment_periods"))
            .select(QStringLiteral(
                "id,status,class_id,subject_id,classes(name,level),subjects(name,code)"))
            .eq(QStringLiteral("school_id"), school)
            .eq(QStringLiteral("term_id"), termId)
            .order(QStringLiteral("class_id"), false)
            .execute();
    QStringList periodIds;
    for (const QJsonValue& period : periods)
        periodIds.append(period.toObject().value(QStringLiteral("id")).toString());
    backend::QueryBuilder resultRows = m_client.from(QStringLiteral("result_records"))
                                           .select(QStringLiteral("assessment_period_id,status"));
    const QJsonArray results =
        co_await readWhereIn(resultRows, QStringLiteral("assessment_period_id"), periodIds);
    const std::optional<QJsonObject> closure =
        co_await m_client.from(QStringLiteral("term_closures"))
            .select(QStringLiteral("status,closed_at,closed_by,reopened_at"))
            .eq(QStringLiteral("term_id"), termId)
            .maybeSingle();

    const int total = int(periods.size());
    const int approved = countWithStatus(periods, QStringLiteral("approved"));
    const int incomplete = countWithStatus(results, QStringLiteral("incomplete"));
    co_return QJsonObject{
        {QStringLiteral("periods"), periods},
        {QStringLiteral("total_periods"), total},
        {QStringLiteral("approved_periods"), approved},
        {QStringLiteral("incomplete_results"), incomplete},
        {QStringLiteral("closure"), closure ? QJsonValue(*closure) : QJsonValue(QJsonValue::Null)},
        {QStringLiteral("ready"), total >= 1 && approved == total && incomplete == 0},
    };
}

QCoro::Task<bool> TermFinalizationService::isAdmin() {
    const std::optional<QJsonObject> staff =
        co_await readStaffRow(m_client, QStringLiteral("role"));
    const QString role = staff ? staff->value(QStringLiteral("role")).toString() : QString();
    co_return staff_roles::isSchoolAdmin(role) || staff_roles::isPlatformAdmin(role);
}

QCoro::Task<void> TermFinalizationService::finalize(QString termId) {
    co_await adminProcedure(QStringLiteral("close_academic_term"), termId, finalizeRefusal);
}

QCoro::Task<void> TermFinalizationService::reopen(QString termId) {
    co_await adminProcedure(QStringLiteral("reopen_academic_term"), termId, reopenRefusal);
}

QCoro::Task<void> TermFinalizationService::adminProcedure(QString procedure, QString termId,
                                                          QString refusal) {
    const bool admin = co_await isAdmin();
    if (!admin)
        throw FormatError(refusal);
    const QJsonObject args{{QStringLiteral("p_term_id"), termId}};
    co_await m_client.rpc(procedure, args);
}

} // namespace velmora::app::term
