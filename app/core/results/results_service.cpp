/*
 * Reads assessment periods and result rows, moves a period's status on the backend and calls the
 * SMS function, all as coroutines over one client. The status moves differ only in the procedure
 * name and refusal text they hand to moveStatus. periods() narrows what it read on the client for
 * callers who are not administrators. Both SMS calls go through smsReply and throw a FormatError
 * when the reply does not report success. The service holds the client by reference, so the client
 * must outlive it and its running tasks.
 */
#include "app/core/results/results_service.h"

#include "app/core/common/caller.h"
#include "app/core/common/row_values.h"
#include "app/core/common/status_move.h"
#include "platform/backend/backend_client.h"
#include "platform/backend/functions_client.h"
#include "platform/base/errors.h"

#include <QSet>

namespace velmora::app::results {

namespace {

// Tables in parentheses arrive as nested objects. periods() matches on class_id, subject_id and
// the term's academic_year_id, and periodLabel reads the three names, so dropping one of these
// columns empties a label or hides periods from teachers.
const QString periodColumns = QStringLiteral(
    "id,status,term_id,class_id,subject_id,terms(name,academic_year_id,academic_years(name)),"
    "classes(name,level),subjects(name,code),assessment_schemes(name,phase)");
const QString resultColumns =
    QStringLiteral("id,student_id,internal_score,exam_score,total_score,grade,proficiency,"
                   "position,remark,status,students(full_name,student_code)");
const QString smsFunction = QStringLiteral("send-school-sms");
const QString periodParameter = QStringLiteral("p_period_id");

// Builds one comparable text such as "c1::s1::y1". Ids have to be JSON texts, since toString()
// gives an empty part for null or a number.
QString scopeKey(const QJsonValue& classId, const QJsonValue& subjectId, const QString& yearId) {
    return classId.toString() + QStringLiteral("::") + subjectId.toString() + QStringLiteral("::") +
           yearId;
}

// The reply's own sentence, or fallback when it gives none.
FormatError replyRefusal(const QJsonObject& reply, const QString& fallback) {
    const QString error = reply.value(QStringLiteral("error")).toString();
    return FormatError(error.isEmpty() ? fallback : error);
}

bool isTrue(const QJsonObject& reply, const QString& key) {
    return reply.value(key) == QJsonValue(true);
}

} // namespace

ResultsService::ResultsService(backend::BackendClient& client)
    : m_client(client) {}

// The id is taken by value so that the coroutine keeps its own copy while it is suspended; a
// reference could outlive the caller's string.
QCoro::Task<QJsonArray> ResultsService::results(QString periodId) {
    co_return co_await m_client.from(QStringLiteral("result_records"))
        .select(resultColumns)
        .eq(QStringLiteral("assessment_period_id"), periodId)
        .order(QStringLiteral("position"), true)
        .execute();
}

QCoro::Task<QJsonArray> ResultsService::periods() {
    backend::QueryBuilder periodRead =
        MySchool::ownRows(m_client, QStringLiteral("assessment_periods"), periodColumns);
    periodRead.order(QStringLiteral("term_id"), false);
    // One call yields both who is asking and the rows. The builder is moved in and must not be
    // used afterwards.
    const auto [caller, periods] = co_await readOwnSchoolAs(m_client, std::move(periodRead));
    // Administrators get the rows as read, and so does a caller without a school. This test also
    // has to precede caller.school(), which is asked only once a school is known to exist.
    if (!caller.hasSchool() || caller.isAdmin())
        co_return periods;
    const MySchool school = caller.school();

    const QJsonArray assignments =
        co_await school
            .select(QStringLiteral("teacher_assignments"),
                    QStringLiteral("class_id,subject_id,academic_year_id"))
            .eq(QStringLiteral("teacher_user_id"), caller.userId())
            .execute();
    // A set merges repeated assignments and makes the check for each period a single lookup.
    QSet<QString> scopes;
    for (const QJsonValue& value : assignments) {
        const QJsonObject assignment = value.toObject();
        scopes.insert(scopeKey(assignment.value(QStringLiteral("class_id")),
                               assignment.value(QStringLiteral("subject_id")),
                               assignment.value(QStringLiteral("academic_year_id")).toString()));
    }
    QJsonArray visible;
    for (const QJsonValue& value : periods) {
        const QJsonObject period = value.toObject();
        const QJsonValue term = period.value(QStringLiteral("terms"));
        // Without its term a period has no year to compare. Going on would build a key with an
        // empty year, which could match an assignment that lacks one too.
        if (!term.isObject())
            continue;
        const QString yearId = term.toObject().value(QStringLiteral("academic_year_id")).toString();
        // All three parts must match: an assignment for c1, s1 and y1 does not show the same class
        // and subject in y2. Walking the periods in their order keeps the sorting of the read.
        if (scopes.contains(scopeKey(period.value(QStringLiteral("class_id")),
                                     period.value(QStringLiteral("subject_id")), yearId)))
            visible.append(period);
    }
    co_return visible;
}

QCoro::Task<void> ResultsService::calculate(QString periodId) {
    // Passes no refusal text of its own, unlike approve and reopen.
    co_await moveStatus(
        m_client, {QStringLiteral("recalculate_assessment_period"), periodParameter}, periodId);
}

QCoro::Task<void> ResultsService::approve(QString periodId) {
    co_await moveStatus(
        m_client, {QStringLiteral("approve_assessment_period"), periodParameter, approveRefusal},
        periodId);
}

QCoro::Task<void> ResultsService::reopen(QString periodId) {
    co_await moveStatus(
        m_client, {QStringLiteral("reopen_assessment_period"), periodParameter, reopenRefusal},
        periodId);
}

QCoro::Task<QJsonObject> ResultsService::resultsSmsPreview(QString periodId) {
    const QJsonObject body{{QStringLiteral("kind"), QStringLiteral("results_preview")},
                           {QStringLiteral("periodId"), periodId}};
    const QJsonObject reply = co_await smsReply(body);
    // Both flags are required: a reply with success but without preview set to true is refused as
    // well.
    if (!isTrue(reply, QStringLiteral("success")) || !isTrue(reply, QStringLiteral("preview")))
        throw replyRefusal(reply, QStringLiteral("Could not preview results SMS"));
    co_return reply;
}

QCoro::Task<QJsonObject> ResultsService::sendResultsSms(QString periodId, QString requestKey) {
    // The key is passed on as given and never made here, so the caller has to keep it for a retry;
    // a fresh key would stand for a new attempt.
    const QJsonObject body{{QStringLiteral("kind"), QStringLiteral("results_send")},
                           {QStringLiteral("periodId"), periodId},
                           {QStringLiteral("confirmed"), true},
                           {QStringLiteral("requestKey"), requestKey}};
    const QJsonObject reply = co_await smsReply(body);
    if (!isTrue(reply, QStringLiteral("success")))
        throw replyRefusal(reply, QStringLiteral("Could not submit results SMS"));
    co_return reply;
}

QCoro::Task<QJsonObject> ResultsService::smsReply(QJsonObject body) {
    const QJsonValue reply = co_await m_client.functions().invoke(smsFunction, body);
    // A reply that is not an object becomes an empty one. The success test in the callers then
    // fails and they throw their fallback sentence.
    co_return reply.toObject();
}

} // namespace velmora::app::results
