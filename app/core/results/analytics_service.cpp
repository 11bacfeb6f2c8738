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

using analytics_figures::SnapshotRows;

QCoro::Task<QJsonArray> rowsOf(backend::QueryBuilder read) {
    co_return co_await read.execute();
}

// The ids of the school's active classes, counted when every class is asked for; nothing is sent
// for one class.
QCoro::Task<QJsonArray> activeClassIds(backend::BackendClient& client,
                                       std::optional<QString> classId) {
    if (classId)
        co_return QJsonArray();
    backend::QueryBuilder read =
        MySchool::ownRows(client, QStringLiteral("classes"), QStringLiteral("id"));
    read.eq(QStringLiteral("active"), true);
    co_return co_await read.execute();
}

// The snapshot's reads that need only the year, side by side: the enrolments, the year's terms,
// the teaching assignments and the active classes. The school's tables are left to their row
// rules, which keep staff inside their own school, so that these go out beside the caller's row.
QCoro::Task<SnapshotRows> yearRows(backend::BackendClient& client, QString yearId,
                                   std::optional<QString> classId) {
    backend::QueryBuilder enrolments = MySchool::ownRows(
        client, QStringLiteral("student_enrolments"),
        QStringLiteral("student_id,class_id,students!inner(id,full_name,student_code)"));
    enrolments.eq(yearColumn, yearId);
    backend::QueryBuilder yearTerms = client.from(QStringLiteral("terms"))
                                          .select(QStringLiteral("id,name,start_date,end_date"))
                                          .eq(yearColumn, yearId)
                                          .order(QStringLiteral("start_date"), false);
    backend::QueryBuilder assignments = MySchool::ownRows(
        client, QStringLiteral("teacher_assignments"), QStringLiteral("teacher_user_id,class_id"));
    assignments.eq(yearColumn, yearId);
    QCoro::Task<std::tuple<QJsonArray, QJsonArray, QJsonArray, QJsonArray>> reads =
        whenAll(rowsOf(forClass(enrolments, classId)), rowsOf(std::move(yearTerms)),
                rowsOf(forClass(assignments, classId)), activeClassIds(client, classId));
    SnapshotRows rows;
    rows.classId = classId;
    QJsonArray active;
    std::tie(rows.enrolments, rows.yearTerms, rows.assignments, active) = co_await std::move(reads);
    if (!classId)
        rows.activeClasses = int(active.size());
    co_return rows;
}

// The term's periods, of one class when one is given, to send with a school filter or beside the
// caller's row.
backend::QueryBuilder termPeriods(backend::QueryBuilder read, const QString& termId,
                                  const std::optional<QString>& classId) {
    read.eq(QStringLiteral("term_id"), termId);
    return forClass(read, classId);
}

const QString termPeriodColumns =
    QStringLiteral("id,subject_id,class_id,status,subjects!inner(id,name,code),"
                   "terms!inner(id,name,academic_year_id)");

// The term's periods (unless already read), then their approved results.
QCoro::Task<std::pair<QJsonArray, QJsonArray>> termChain(backend::BackendClient* client,
                                                         MySchool school, QString termId,
                                                         std::optional<QString> classId,
                                                         std::optional<QJsonArray> periods) {
    if (!periods) {
        backend::QueryBuilder read =
            termPeriods(school.select(QStringLiteral("assessment_periods"), termPeriodColumns),
                        termId, classId);
        periods = co_await read.execute();
    }
    backend::QueryBuilder results =
        client->from(QStringLiteral("result_records"))
            .select(QStringLiteral("student_id,assessment_period_id,total_score,grade,status"))
            .eq(QStringLiteral("status"), approved);
    const QStringList ids = analytics_figures::idsOf(*periods);
    QJsonArray approvedResults = co_await readWhereIn(results, periodColumn, ids);
    co_return std::pair<QJsonArray, QJsonArray>(std::move(*periods), std::move(approvedResults));
}

// The periods of the year's terms, then their approved results.
QCoro::Task<std::pair<QJsonArray, QJsonArray>> yearChain(backend::BackendClient* client,
                                                         MySchool school, QStringList termIds) {
    backend::QueryBuilder periods =
        school.select(QStringLiteral("assessment_periods"), QStringLiteral("id,term_id,class_id"));
    QJsonArray yearPeriods = co_await readWhereIn(periods, QStringLiteral("term_id"), termIds);
    backend::QueryBuilder results =
        client->from(QStringLiteral("result_records"))
            .select(QStringLiteral("student_id,assessment_period_id,total_score,status"))
            .eq(QStringLiteral("status"), approved);
    const QStringList ids = analytics_figures::idsOf(yearPeriods);
    QJsonArray approvedResults = co_await readWhereIn(results, periodColumn, ids);
    co_return std::pair<QJsonArray, QJsonArray>(std::move(yearPeriods), std::move(approvedResults));
}

// The snapshot's reads that wait for earlier answers, each chain as soon as it can: the term's
// periods and results, the year's periods and results, the term's attendance of the enrolled
// learners. The id lists travel in in-list filters, sliced by readWhereIn so that a large school's
// request lines stay short; a read by an empty list of ids is not sent.
QCoro::Task<QJsonObject> figures(backend::BackendClient* client, MySchool school, QString termId,
                                 SnapshotRows rows, std::optional<QJsonArray> periods) {
    backend::QueryBuilder attendance =
        school
            .select(QStringLiteral("attendance_records"),
                    QStringLiteral("student_id,present_days,school_days"))
            .eq(QStringLiteral("term_id"), termId);
    QCoro::Task<std::tuple<std::pair<QJsonArray, QJsonArray>, std::pair<QJsonArray, QJsonArray>,
                           QJsonArray>>
        reads = whenAll(termChain(client, school, termId, rows.classId, std::move(periods)),
                        yearChain(client, school, analytics_figures::idsOf(rows.yearTerms)),
                        readWhereIn(attendance, QStringLiteral("student_id"),
                                    analytics_figures::learnerIds(rows.enrolments)));
    auto [ofTerm, ofYear, present] = co_await std::move(reads);
    std::tie(rows.termPeriods, rows.termResults) = std::move(ofTerm);
    std::tie(rows.yearPeriods, rows.yearResults) = std::move(ofYear);
    rows.attendance = std::move(present);
    co_return analytics_figures::snapshot(rows);
}

template <typename T> struct Outcome {
    std::optional<T> value;
    std::exception_ptr failure;
};

// The read's rows, or its failure kept for later.
template <typename T> QCoro::Task<Outcome<T>> kept(QCoro::Task<T> read) {
    Outcome<T> outcome;
    try {
        outcome.value = co_await std::move(read);
    } catch (...) {
        outcome.failure = std::current_exception();
    }
    co_return outcome;
}

void requireSignedIn(backend::BackendClient& client) {
    if (currentUserId(client).isEmpty())
        throw FormatError(QStringLiteral("Please sign in."));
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

// The caller's row, the reads that need only the year and the term's periods go out together.
QCoro::Task<QJsonObject> AnalyticsService::snapshot(QString yearId, QString termId,
                                                    std::optional<QString> classId) {
    requireSignedIn(m_client);
    QCoro::Task<std::tuple<Caller, SnapshotRows, QJsonArray>> first =
        whenAll(Caller::read(m_client), yearRows(m_client, yearId, classId),
                rowsOf(termPeriods(MySchool::ownRows(m_client, QStringLiteral("assessment_periods"),
                                                     termPeriodColumns),
                                   termId, classId)));
    auto [me, rows, periods] = co_await std::move(first);
    const MySchool school = me.school();
    co_return co_await figures(&m_client, school, termId, std::move(rows), std::move(periods));
}

// The caller's row, the year's terms and the snapshot's reads that need only the year go out
// together; the term's own reads follow once the term is known.
QCoro::Task<YearFigures> AnalyticsService::yearFigures(QString yearId,
                                                       std::optional<QString> termId,
                                                       std::optional<QString> classId) {
    requireSignedIn(m_client);
    backend::QueryBuilder terms =
        MySchool::ownRows(m_client, QStringLiteral("terms"),
                          QStringLiteral("id,name,start_date,end_date,academic_year_id"));
    terms.eq(yearColumn, yearId).order(QStringLiteral("start_date"), false);
    QCoro::Task<std::tuple<Caller, QJsonArray, Outcome<SnapshotRows>>> first =
        whenAll(Caller::read(m_client), rowsOf(std::move(terms)),
                kept(yearRows(m_client, yearId, classId)));
    auto [me, yearTerms, rows] = co_await std::move(first);
    const MySchool school = me.school();
    YearFigures year;
    year.terms = std::move(yearTerms);
    year.term = termId;
    if (!year.term && !year.terms.isEmpty())
        year.term = year.terms.first().toObject().value(QStringLiteral("id")).toString();
    if (!year.term)
        co_return year;
    if (rows.failure) {
        year.figuresFailure = rows.failure;
        co_return year;
    }
    try {
        year.snapshot =
            co_await figures(&m_client, school, *year.term, std::move(*rows.value), std::nullopt);
    } catch (...) {
        year.figuresFailure = std::current_exception();
    }
    co_return year;
}

} // namespace velmora::app::results
