/*
 * Gathers what is needed to judge whether a term can be closed, and asks the backend to close or
 * reopen it. Overview reads the assessment periods, then the results that belong to them and the
 * closure row, and derives the counts and the ready flag from these. Finalize and reopen both pass
 * through moveStatus and do not consult that flag.
 */
#include "app/core/term/term_finalization_service.h"

#include "app/core/common/paged_read.h"
#include "app/core/common/service_support.h"
#include "app/core/common/status_move.h"
#include "platform/backend/backend_client.h"

namespace velmora::app::term {

namespace {

const QString termParameter = QStringLiteral("p_term_id");

// A row whose status is missing or not text is never counted.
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
    const MySchool school = co_await signedInSchool(m_client);
    const QJsonArray periods =
        co_await school
            .select(QStringLiteral("assessment_periods"),
                    QStringLiteral(
                        "id,status,class_id,subject_id,classes(name,level),subjects(name,code)"))
            .eq(QStringLiteral("term_id"), termId)
            .order(QStringLiteral("class_id"), false)
            .execute();
    // The results are selected by period id and not by term, so the periods have to be read first
    // and their ids collected here.
    QStringList periodIds;
    for (const QJsonValue& period : periods)
        periodIds.append(period.toObject().value(QStringLiteral("id")).toString());
    backend::QueryBuilder resultRows = m_client.from(QStringLiteral("result_records"))
                                           .select(QStringLiteral("assessment_period_id,status"));
    const QJsonArray results =
        co_await readWhereIn(resultRows, QStringLiteral("assessment_period_id"), periodIds);
    // A term may have no closure row; that is a normal outcome and reaches the caller as null
    // under "closure".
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

// Hands moveStatus the procedure, the name of its term parameter and the refusal text; reopen
// differs only in the procedure and the text.
QCoro::Task<void> TermFinalizationService::finalize(QString termId) {
    co_await moveStatus(
        m_client, {QStringLiteral("close_academic_term"), termParameter, finalizeRefusal}, termId);
}

QCoro::Task<void> TermFinalizationService::reopen(QString termId) {
    co_await moveStatus(
        m_client, {QStringLiteral("reopen_academic_term"), termParameter, reopenRefusal}, termId);
}

} // namespace velmora::app::term
