/*
 * Gathers the raw rows for the enrolment return and hands them to buildGesClassCounts, which does
 * the counting. The caller's school is resolved first in both public methods, and the reads are
 * then tied to that school. For the counts, three tables are read in turn and in full through a
 * paging loop, because the join happens in memory.
 */
#include "app/core/statistics/ges_statistics_service.h"

#include "app/core/common/my_school.h"
#include "app/core/common/row_values.h"
#include "platform/backend/backend_client.h"

namespace velmora::app::statistics {

GesStatisticsService::GesStatisticsService(backend::BackendClient& client)
    : m_client(client) {}

QCoro::Task<QList<GesClassCount>> GesStatisticsService::load(QString academicYearId,
                                                             QDate reference) {
    const MySchool school = co_await MySchool::resolve(m_client);
    const QJsonArray classes =
        co_await allRows(school, QStringLiteral("classes"), QStringLiteral("id,name,level"));
    const QJsonArray students = co_await allRows(school, QStringLiteral("students"),
                                                 QStringLiteral("id,gender,status,date_of_birth"));
    // Only the enrolments are narrowed to the academic year. Classes and students are read without
    // a year, and the enrolments link the two.
    const QJsonArray enrolments =
        co_await allRows(school, QStringLiteral("student_enrolments"),
                         QStringLiteral("id,student_id,class_id"), academicYearId);
    co_return buildGesClassCounts(reference, classes, enrolments, students);
}

QCoro::Task<GesSchool> GesStatisticsService::school() {
    const MySchool school = co_await MySchool::resolve(m_client);
    // The school's row is found by its own id, so this query goes to the client directly instead
    // of through school.select.
    const QJsonObject row = co_await m_client.from(QStringLiteral("schools"))
                                .select(QStringLiteral("name,emis_code"))
                                .eq(QStringLiteral("id"), school.id())
                                .single();
    co_return GesSchool{textOf(row.value(QStringLiteral("name"))).trimmed(),
                        textOf(row.value(QStringLiteral("emis_code"))).trimmed()};
}

// The arguments are taken by value so that the coroutine owns its copies while it is suspended
// between pages.
QCoro::Task<QJsonArray> GesStatisticsService::allRows(MySchool school, QString table,
                                                      QString columns,
                                                      std::optional<QString> yearId) {
    QJsonArray rows;
    while (true) {
        backend::QueryBuilder query = school.select(table, columns);
        if (yearId)
            query.eq(QStringLiteral("academic_year_id"), *yearId);
        // The rows collected so far give the next offset, and the range includes both ends, hence
        // the minus one. With 1200 rows the ranges are 0-499, 500-999 and 1000-1499, and the last
        // returns 200 rows and ends the loop. With exactly 1000 rows a third, empty page ends it.
        const auto from = static_cast<int>(rows.size());
        // The fixed order keeps successive pages from overlapping or leaving rows out, since a
        // database promises no order of its own.
        const QJsonArray page = co_await query.order(QStringLiteral("id"), false)
                                    .range(from, from + pageSize - 1)
                                    .execute();
        for (const QJsonValue& row : page)
            rows.append(row);
        // A short page is taken as the end of the table, so pageSize must not exceed any row limit
        // the backend applies to one request.
        if (page.size() < pageSize)
            co_return rows;
    }
}

} // namespace velmora::app::statistics
