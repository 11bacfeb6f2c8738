#include "app/core/results/analytics_service.h"

#include "app/core/common/caller.h"
#include "app/core/common/paged_read.h"
#include "app/core/common/service_support.h"
#include "app/core/common/when_all.h"
#include "app/core/results/analytics_figures.h"
#include "platform/backend/backend_client.h"
#include "platform/base/errors.h"

namespace velmora::app::results {

namespace {

const QString yearColumn = QStringLiteral("academic_year_id");
const QString classColumn = QStringLiteral("class_id");
const QString periodColumn = QStringLiteral("assessment_period_id");
const QString approved = QStringLiteral("approved");

backend::QueryBuilder& forClass(backend::QueryBuilder& query,
                                const std::optional<QString>& classId) {
    if (classId)
        query.eq(classColumn, *classId);
    return query;
}

} // namespace

AnalyticsService::AnalyticsService(backend::BackendClient& client)
    : m_client(client) {}

QCoro::Task<QJsonArray> AnalyticsService::years() {
    co_return co_await readSchoolYears(m_client);
}

QCoro::Task<QJsonArray> AnalyticsService::classes() {
    backend::QueryBuilder read = MySchool::ownRows(m_client, QStringLiteral("classes"),
                                                   QStringLiteral("id,name,level,active"));
    read.eq(QStringLiteral("active"), true)
        .order(QStringLiteral("level"), false)
        .order(QStringLiteral("name"), false);
    co_return co_await readSignedInSchool(m_client, std::move(read));
}

QCoro::Task<QJsonArray> AnalyticsService::terms(QString yearId) {
    co_return co_await readYearTerms(m_client, yearId);
}

// Three rounds of reads side by side: what needs only the year and term (with the caller's row,
// the school's tables left to their row rules, which keep staff inside their own school), then
// what needs those answers' ids, then the year's results. The id lists travel in in-list filters,
// sliced by readWhereIn so that a large school's request lines stay short. A read by an empty list
// of ids is not sent.
QCoro::Task<QJsonObject> AnalyticsService::snapshot(QString yearId, QString termId,
                                                    std::optional<QString> classId) {
    if (currentUserId(m_client).isEmpty())
        throw FormatError(QStringLiteral("Please sign in."));
    analytics_figures::SnapshotRows rows;
    rows.classId = classId;

    backend::QueryBuilder enrolments = MySchool::ownRows(
        m_client, QStringLiteral("student_enrolments"),
        QStringLiteral("student_id,class_id,students!inner(id,full_name,student_code)"));
    enrolments.eq(yearColumn, yearId);
    backend::QueryBuilder termPeriods = MySchool::ownRows(
        m_client, QStringLiteral("assessment_periods"),
        QStringLiteral("id,subject_id,class_id,status,subjects!inner(id,name,code),"
                       "terms!inner(id,name,academic_year_id)"));
    termPeriods.eq(QStringLiteral("term_id"), termId);
    backend::QueryBuilder yearTerms = m_client.from(QStringLiteral("terms"))
                                          .select(QStringLiteral("id,name,start_date,end_date"))
                                          .eq(yearColumn, yearId)
                                          .order(QStringLiteral("start_date"), false);
    backend::QueryBuilder assignments =
        MySchool::ownRows(m_client, QStringLiteral("teacher_assignments"),
                          QStringLiteral("teacher_user_id,class_id"));
    assignments.eq(yearColumn, yearId);
    QCoro::Task<std::tuple<Caller, QJsonArray, QJsonArray, QJsonArray, QJsonArray, QJsonArray>>
        first = whenAll(Caller::read(m_client), forClass(enrolments, classId).execute(),
                        forClass(termPeriods, classId).execute(), yearTerms.execute(),
                        forClass(assignments, classId).execute(), activeClassIds(classId));
    auto [me, enrolled, periods, terms, assigned, active] = co_await std::move(first);
    const MySchool school = me.school();
    rows.enrolments = std::move(enrolled);
    rows.termPeriods = std::move(periods);
    rows.yearTerms = std::move(terms);
    rows.assignments = std::move(assigned);
    if (!classId)
        rows.activeClasses = int(active.size());

    backend::QueryBuilder termResults =
        m_client.from(QStringLiteral("result_records"))
            .select(QStringLiteral("student_id,assessment_period_id,total_score,grade,status"))
            .eq(QStringLiteral("status"), approved);
    backend::QueryBuilder yearPeriods =
        school.select(QStringLiteral("assessment_periods"), QStringLiteral("id,term_id,class_id"));
    backend::QueryBuilder attendance =
        school
            .select(QStringLiteral("attendance_records"),
                    QStringLiteral("student_id,present_days,school_days"))
            .eq(QStringLiteral("term_id"), termId);
    QCoro::Task<std::tuple<QJsonArray, QJsonArray, QJsonArray>> second =
        whenAll(readWhereIn(termResults, periodColumn, analytics_figures::idsOf(rows.termPeriods)),
                readWhereIn(yearPeriods, QStringLiteral("term_id"),
                            analytics_figures::idsOf(rows.yearTerms)),
                readWhereIn(attendance, QStringLiteral("student_id"),
                            analytics_figures::learnerIds(rows.enrolments)));
    std::tie(rows.termResults, rows.yearPeriods, rows.attendance) = co_await std::move(second);

    backend::QueryBuilder yearResults =
        m_client.from(QStringLiteral("result_records"))
            .select(QStringLiteral("student_id,assessment_period_id,total_score,status"))
            .eq(QStringLiteral("status"), approved);
    const QStringList yearPeriodIds = analytics_figures::idsOf(rows.yearPeriods);
    rows.yearResults = co_await readWhereIn(yearResults, periodColumn, yearPeriodIds);
    co_return analytics_figures::snapshot(rows);
}

// The ids of the school's active classes, counted when every class is asked for; nothing is sent
// for one class.
QCoro::Task<QJsonArray> AnalyticsService::activeClassIds(std::optional<QString> classId) {
    if (classId)
        co_return QJsonArray();
    backend::QueryBuilder read =
        MySchool::ownRows(m_client, QStringLiteral("classes"), QStringLiteral("id"));
    co_return co_await read.eq(QStringLiteral("active"), true).execute();
}

} // namespace velmora::app::results
