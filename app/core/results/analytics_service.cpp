/*
 * Reads a school's years, terms, classes and result rows from the backend and hands the rows to
 * analytics_figures for the arithmetic. The list methods each await one read. snapshot() and
 * opening() both check for a signed-in user first and both get their numbers through figures(), so
 * the two cannot drift apart. opening() has to await the lists before it can ask for figures,
 * because the year and term may be chosen from them.
 */
#include "app/core/results/analytics_service.h"

#include "app/core/common/caller.h"
#include "app/core/common/service_support.h"
#include "app/core/common/when_all.h"
#include "app/core/results/analytics_figures.h"
#include "platform/backend/backend_client.h"
#include "platform/base/errors.h"

namespace velmora::app::results {

namespace {

const QString idKey = QStringLiteral("id");
const QString termsKey = QStringLiteral("terms");

// Called inside a coroutine, so the exception reaches the caller when it awaits the task.
void requireSignedIn(backend::BackendClient& client) {
    if (currentUserId(client).isEmpty())
        throw FormatError(QStringLiteral("Please sign in."));
}

// The rows of the snapshot, read by the backend under the caller's row rules in two calls side by
// side: the year's results, the bulk of a large school, and the rest.
QCoro::Task<QJsonObject> figures(backend::BackendClient* client, QString yearId, QString termId,
                                 std::optional<QString> classId) {
    // Without a class the argument is still sent, as null. The strings are taken by value because
    // the coroutine needs its own copies after it suspends.
    const QJsonObject args{
        {QStringLiteral("p_year_id"), yearId},
        {QStringLiteral("p_term_id"), termId},
        {QStringLiteral("p_class_id"), classId ? QJsonValue(*classId) : QJsonValue()}};
    // The year's results are asked for without the class, so they cover other classes too; passing
    // classId on in the rows lets the trend leave those out.
    const QJsonObject ofYear{{QStringLiteral("p_year_id"), yearId}};
    QCoro::Task<std::tuple<QJsonValue, QJsonValue>> both =
        whenAll(client->rpc(QStringLiteral("velmora_analytics_reads"), args),
                client->rpc(QStringLiteral("velmora_analytics_year_results"), ofYear));
    const auto [reads, yearResults] = co_await std::move(both);
    const QJsonObject read = reads.toObject();
    // A name the reply lacks gives an empty array, which counts as no rows instead of failing.
    const auto rowsOf = [&read](const char* name) {
        return read.value(QLatin1String(name)).toArray();
    };
    analytics_figures::SnapshotRows rows;
    rows.classId = classId;
    rows.enrolments = rowsOf("enrolments");
    rows.termPeriods = rowsOf("term_periods");
    rows.termResults = rowsOf("term_results");
    rows.yearTerms = rowsOf("year_terms");
    rows.yearPeriods = rowsOf("year_periods");
    rows.yearResults = yearResults.toArray();
    rows.attendance = rowsOf("attendance");
    rows.assignments = rowsOf("assignments");
    rows.activeClasses = read.value(QStringLiteral("active_classes")).toInt();
    co_return analytics_figures::snapshot(rows);
}

// The school's years, the name that sorts highest first, each with its terms, the one that
// starts last first.
QCoro::Task<QJsonArray> yearsWithTerms(backend::BackendClient& client) {
    backend::QueryBuilder read = MySchool::ownRows(
        client, QStringLiteral("academic_years"),
        QStringLiteral("id,name,is_current,terms(id,name,start_date,end_date,academic_year_id)"));
    // The second order applies to the terms inside each year. opening() depends on it when it
    // takes the first term as the default.
    read.order(QStringLiteral("name"), false)
        .order(QStringLiteral("start_date"), false, false, termsKey);
    co_return co_await readSignedInSchool(client, std::move(read));
}

// The current year, else the first of the list.
std::optional<QString> preferredYear(const QJsonArray& years) {
    // Falling back to the first row makes the list order matter: it is the year whose name sorts
    // highest.
    for (const QJsonValue& year : years) {
        if (year.toObject().value(QStringLiteral("is_current")).toBool())
            return year.toObject().value(idKey).toString();
    }
    if (years.isEmpty())
        return std::nullopt;
    return years.first().toObject().value(idKey).toString();
}

} // namespace

// Keeps a reference, so the client must outlive the service and its running tasks.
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

// The caller's row goes beside the rows, so that a caller without a school is refused.
QCoro::Task<QJsonObject> AnalyticsService::snapshot(QString yearId, QString termId,
                                                    std::optional<QString> classId) {
    requireSignedIn(m_client);
    QCoro::Task<std::tuple<Caller, QJsonObject>> both =
        whenAll(Caller::read(m_client), figures(&m_client, yearId, termId, classId));
    const auto [me, snapshot] = co_await std::move(both);
    // The figures have been computed by now, but they are dropped when the caller has no school.
    if (!me.hasSchool())
        throw FormatError(MySchool::profileNotFound);
    co_return snapshot;
}

QCoro::Task<AnalyticsOpening> AnalyticsService::opening(std::optional<QString> yearId,
                                                        std::optional<QString> termId,
                                                        std::optional<QString> classId) {
    requireSignedIn(m_client);
    QCoro::Task<std::tuple<QJsonArray, QJsonArray>> lists =
        whenAll(yearsWithTerms(m_client), classes());
    AnalyticsOpening opened;
    QJsonArray years;
    // The targets must stand in the order of the whenAll() arguments: both are arrays, so a swap
    // would still compile.
    std::tie(years, opened.classes) = co_await std::move(lists);
    // A given year is taken as it is. If the list does not hold it, the terms stay empty, and
    // without a given term no figures are read.
    opened.year = yearId ? yearId : preferredYear(years);
    for (const QJsonValue& value : years) {
        QJsonObject year = value.toObject();
        if (opened.year && year.value(idKey).toString() == *opened.year)
            opened.terms = year.value(termsKey).toArray();
        // Removed only after the shown year's terms are copied out, so the years go back as plain
        // rows.
        year.remove(termsKey);
        opened.years.append(year);
    }
    opened.term = termId;
    if (!opened.term && !opened.terms.isEmpty())
        opened.term = opened.terms.first().toObject().value(idKey).toString();
    // A school without years or a year without terms is a normal result: the lists come back with
    // neither a snapshot nor a failure.
    if (!opened.year || !opened.term)
        co_return opened;
    try {
        opened.snapshot = co_await figures(&m_client, *opened.year, *opened.term, classId);
    } catch (...) {
        // The exception has to be captured inside the handler, where it is still current. The
        // lists, year and term already filled in are returned along with it.
        opened.figuresFailure = std::current_exception();
    }
    co_return opened;
}

} // namespace velmora::app::results
