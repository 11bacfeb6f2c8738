#include "app/core/results/analytics_service.h"

#include "app/core/common/paged_read.h"
#include "app/core/common/service_support.h"
#include "app/core/results/analytics_figures.h"
#include "platform/backend/backend_client.h"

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

// One request after the other; the id lists travel in in-list filters, sliced by readWhereIn so
// that a large school's request lines stay short. A read by an empty list of ids is not sent.
QCoro::Task<QJsonObject> AnalyticsService::snapshot(QString yearId, QString termId,
                                                    std::optional<QString> classId) {
    const MySchool school = co_await signedInSchool(m_client);
    analytics_figures::SnapshotRows rows;
    rows.classId = classId;

    backend::QueryBuilder enrolments =
        school
            .select(QStringLiteral("student_enrolments"),
                    QStringLiteral("student_id,class_id,students!inner(id,full_name,student_code)"))
            .eq(yearColumn, yearId);
    rows.enrolments = co_await forClass(enrolments, classId).execute();
    const QStringList learners = analytics_figures::learnerIds(rows.enrolments);

    backend::QueryBuilder termPeriods =
        school
            .select(QStringLiteral("assessment_periods"),
                    QStringLiteral("id,subject_id,class_id,status,subjects!inner(id,name,code),"
                                   "terms!inner(id,name,academic_year_id)"))
            .eq(QStringLiteral("term_id"), termId);
    rows.termPeriods = co_await forClass(termPeriods, classId).execute();
    const QStringList termPeriodIds = analytics_figures::idsOf(rows.termPeriods);
    backend::QueryBuilder termResults =
        m_client.from(QStringLiteral("result_records"))
            .select(QStringLiteral("student_id,assessment_period_id,total_score,grade,status"))
            .eq(QStringLiteral("status"), approved);
    rows.termResults = co_await readWhereIn(termResults, periodColumn, termPeriodIds);

    rows.yearTerms = co_await m_client.from(QStringLiteral("terms"))
                         .select(QStringLiteral("id,name,start_date,end_date"))
                         .eq(yearColumn, yearId)
                         .order(QStringLiteral("start_date"), false)
                         .execute();
    backend::QueryBuilder yearPeriods =
        school.select(QStringLiteral("assessment_periods"), QStringLiteral("id,term_id,class_id"));
    const QStringList termIds = analytics_figures::idsOf(rows.yearTerms);
    rows.yearPeriods = co_await readWhereIn(yearPeriods, QStringLiteral("term_id"), termIds);
    backend::QueryBuilder yearResults =
        m_client.from(QStringLiteral("result_records"))
            .select(QStringLiteral("student_id,assessment_period_id,total_score,status"))
            .eq(QStringLiteral("status"), approved);
    const QStringList yearPeriodIds = analytics_figures::idsOf(rows.yearPeriods);
    rows.yearResults = co_await readWhereIn(yearResults, periodColumn, yearPeriodIds);

    backend::QueryBuilder attendance =
        school
            .select(QStringLiteral("attendance_records"),
                    QStringLiteral("student_id,present_days,school_days"))
            .eq(QStringLiteral("term_id"), termId);
    rows.attendance = co_await readWhereIn(attendance, QStringLiteral("student_id"), learners);

    backend::QueryBuilder assignments = school
                                            .select(QStringLiteral("teacher_assignments"),
                                                    QStringLiteral("teacher_user_id,class_id"))
                                            .eq(yearColumn, yearId);
    rows.assignments = co_await forClass(assignments, classId).execute();

    if (!classId) {
        const QJsonArray active =
            co_await school.select(QStringLiteral("classes"), QStringLiteral("id"))
                .eq(QStringLiteral("active"), true)
                .execute();
        rows.activeClasses = int(active.size());
    }
    co_return analytics_figures::snapshot(rows);
}

} // namespace velmora::app::results
