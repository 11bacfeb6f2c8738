#include "app/core/dashboard/dashboard_service.h"

#include "app/core/common/caller.h"
#include "app/core/common/performance_trace.h"
#include "app/core/common/row_values.h"
#include "app/core/common/service_support.h"
#include "app/core/common/when_all.h"
#include "app/core/dashboard/dashboard_rules.h"
#include "app/core/routing/staff_roles.h"
#include "app/core/staff/assignment_order.h"
#include "platform/backend/backend_client.h"
#include "platform/base/errors.h"

#include <QDebug>
#include <algorithm>
#include <exception>

namespace velmora::app::dashboard {

namespace {

namespace rules = dashboard_rules;

const QString kSchoolColumns =
    QStringLiteral("id,name,school_code,region,district,address,phone,email,logo_url");
const QString kYearColumns =
    QStringLiteral("id,name,is_current,terms(id,name,start_date,end_date)");
const QString kAssignmentColumns =
    QStringLiteral("id,class_id,subject_id,academic_year_id,classes(name,level),"
                   "subjects(name,code),academic_years(name)");
// Matches no term, so that a year without terms still sends a filter that is never empty.
const QString kNoTerm = QStringLiteral("00000000-0000-0000-0000-000000000000");

using Count = std::optional<qint64>; // none: the count could not be read

// The current academic year and its terms; a failed read leaves what was read so far.
struct YearFacts {
    QJsonArray currentYears; // every year marked current, the one used first
    QString name;
    QString id;
    QStringList termIds;
    int datedTerms = 0;
    std::optional<QJsonArray> terms; // when at least one term has both dates
};

struct YearCounts {
    Count assignments = 0;
    Count periods = 0;
};

QCoro::Task<Count> safeCount(backend::QueryBuilder query) {
    try {
        co_return co_await query.count();
    } catch (const std::exception& error) {
        qDebug().noquote() << QStringLiteral("Dashboard count error: ") +
                                  QString::fromUtf8(error.what());
    }
    co_return std::nullopt;
}

bool hasBothDates(const QJsonObject& term) {
    return !textOf(term.value(QStringLiteral("start_date"))).isEmpty() &&
           !textOf(term.value(QStringLiteral("end_date"))).isEmpty();
}

// The years marked current with their terms embedded, the earliest start first: one request. The
// dashboard uses the one whose name sorts last; its lessons card needs to know whether there are
// several.
backend::QueryBuilder currentYears(backend::QueryBuilder read) {
    read.eq(QStringLiteral("is_current"), true)
        .order(QStringLiteral("name"), false)
        .order(QStringLiteral("start_date"), true, false, QStringLiteral("terms"));
    return read;
}

QCoro::Task<YearFacts> readYear(backend::QueryBuilder read) {
    YearFacts facts;
    try {
        facts.currentYears = co_await read.execute();
        if (facts.currentYears.isEmpty())
            co_return facts;
        const QJsonObject year = facts.currentYears.first().toObject();
        facts.name = textOf(year.value(QStringLiteral("name")));
        facts.id = textOf(year.value(QStringLiteral("id")));
        if (facts.id.isEmpty())
            co_return facts;
        const QJsonArray terms = year.value(QStringLiteral("terms")).toArray();
        for (const QJsonValue& value : terms) {
            const QJsonObject term = value.toObject();
            facts.termIds.append(textOf(term.value(QStringLiteral("id"))));
            if (hasBothDates(term))
                ++facts.datedTerms;
        }
        if (facts.datedTerms > 0)
            facts.terms = terms;
    } catch (const std::exception&) {
        // The year and its terms are optional: the page shows the date's year instead.
    }
    co_return facts;
}

// The year's counts; they are 0, unasked, without a year.
QCoro::Task<YearCounts> countsOfYear(MySchool school, YearFacts year) {
    YearCounts counts;
    if (year.id.isEmpty())
        co_return counts;
    const QStringList terms = year.termIds.isEmpty() ? QStringList{kNoTerm} : year.termIds;
    QCoro::Task<std::tuple<Count, Count>> reads =
        whenAll(safeCount(school.select(QStringLiteral("teacher_assignments"), QStringLiteral("id"))
                              .eq(QStringLiteral("academic_year_id"), year.id)),
                safeCount(school.select(QStringLiteral("assessment_periods"), QStringLiteral("id"))
                              .in(QStringLiteral("term_id"), terms)));
    std::tie(counts.assignments, counts.periods) = co_await std::move(reads);
    co_return counts;
}

// Both school-wide counts that either role shows, read beside the caller's row: their tables'
// row rules keep staff inside their own school.
backend::QueryBuilder aiDrafts(backend::BackendClient& client) {
    backend::QueryBuilder query =
        MySchool::ownRows(client, QStringLiteral("question_bank"), QStringLiteral("id"));
    query.eq(QStringLiteral("source"), QStringLiteral("ai")).eq(QStringLiteral("approved"), false);
    return query;
}

// The examination papers being prepared or waiting for review: the school's items that carry
// the draft and review statuses.
backend::QueryBuilder assessmentItems(backend::BackendClient& client) {
    backend::QueryBuilder query =
        MySchool::ownRows(client, QStringLiteral("exam_papers"), QStringLiteral("id"));
    query.in(QStringLiteral("status"),
             QStringList{QStringLiteral("review"), QStringLiteral("draft")});
    return query;
}

// The teacher's assignments of every year, the latest year first.
QCoro::Task<QJsonArray> myAssignments(MySchool school, QString userId) {
    backend::QueryBuilder read =
        school.select(QStringLiteral("teacher_assignments"), kAssignmentColumns);
    staff::inAssignmentOrder(read.eq(QStringLiteral("teacher_user_id"), userId));
    co_return co_await read.execute();
}

// The teacher's own submitted periods; a failure leaves it none, unreported.
QCoro::Task<Count> mySubmittedPeriodsOrNone(backend::BackendClient* client) {
    try {
        const QJsonValue reply =
            co_await client->rpc(QStringLiteral("velmora_my_submitted_periods"));
        co_return qint64(numberOf(reply));
    } catch (const std::exception&) {
    }
    co_return std::nullopt;
}

void takeYear(DashboardData& data, const YearFacts& year) {
    if (!year.name.isEmpty())
        data.yearLabel = year.name;
    data.datedTerms = year.terms;
}

} // namespace

DashboardService::DashboardService(backend::BackendClient& client)
    : m_client(client) {}

QCoro::Task<DashboardData> DashboardService::load() {
    try {
        co_return co_await PerformanceTrace::measure(QStringLiteral("dashboard.load"),
                                                     [this] { return read(); });
    } catch (const std::exception& error) {
        qDebug().noquote() << QStringLiteral("Dashboard load error: ") +
                                  QString::fromUtf8(error.what());
        throw;
    }
}

// The caller's row, the current year with its terms and the two school-wide counts go out
// together; then the counts of the caller's role, the year's counts among them.
QCoro::Task<DashboardData> DashboardService::read() {
    if (currentUserId(m_client).isEmpty())
        throw FormatError(QStringLiteral("Please sign in."));
    QCoro::Task<std::tuple<Caller, YearFacts, Count, Count>> first =
        whenAll(Caller::readWithSchool(kSchoolColumns, m_client),
                readYear(currentYears(
                    MySchool::ownRows(m_client, QStringLiteral("academic_years"), kYearColumns))),
                safeCount(aiDrafts(m_client)), safeCount(assessmentItems(m_client)));
    auto [caller, year, drafts, items] = co_await std::move(first);
    if (!caller.isSignedIn())
        throw FormatError(QStringLiteral("Please sign in."));
    const MySchool school =
        caller.school(QStringLiteral("Your account is not linked to a school."));
    // A platform administrator's row rules show every school's years: theirs is read by school.
    if (staff_roles::isPlatformAdmin(caller.role())) {
        backend::QueryBuilder ours = school.select(QStringLiteral("academic_years"), kYearColumns);
        year = co_await readYear(currentYears(std::move(ours)));
    }

    DashboardData data;
    data.caller = caller;
    data.currentYears = year.currentYears;
    data.role = caller.role();
    if (!caller.fullName().isEmpty())
        data.userName = caller.fullName();
    data.school = caller.schoolRow();
    if (data.school && !textOf(data.school->value(QStringLiteral("name"))).isEmpty())
        data.schoolName = textOf(data.school->value(QStringLiteral("name")));
    takeYear(data, year);

    if (!rules::isTeacher(data.role)) {
        const QStringList teacherRoles{QStringLiteral("teacher"), QStringLiteral("class_teacher")};
        QCoro::Task<std::tuple<YearCounts, Count, Count, Count, Count, Count>> reads = whenAll(
            countsOfYear(school, year),
            safeCount(school.select(QStringLiteral("students"), QStringLiteral("id"))
                          .eq(QStringLiteral("status"), QStringLiteral("active"))),
            safeCount(school.select(QStringLiteral("school_users"), QStringLiteral("id"))
                          .in(QStringLiteral("role"), teacherRoles)),
            safeCount(school.select(QStringLiteral("classes"), QStringLiteral("id"))
                          .eq(QStringLiteral("active"), true)),
            safeCount(school.select(QStringLiteral("subjects"), QStringLiteral("id"))
                          .eq(QStringLiteral("active"), true)),
            safeCount(school.select(QStringLiteral("assessment_periods"), QStringLiteral("id"))
                          .eq(QStringLiteral("status"), QStringLiteral("submitted"))));
        const auto [ofYear, students, teachers, classes, subjects, submitted] =
            co_await std::move(reads);
        const QList<Count> all{students,      teachers, classes,   subjects,
                               drafts,        items,    submitted, ofYear.assignments,
                               ofYear.periods};
        data.countsFailed = std::any_of(all.begin(), all.end(), [](Count c) { return !c; });
        data.counts = {students.value_or(0), teachers.value_or(0), classes.value_or(0),
                       subjects.value_or(0), drafts.value_or(0),   items.value_or(0),
                       submitted.value_or(0)};
        data.setupStatus =
            rules::setupStatus({!year.id.isEmpty(), year.datedTerms, data.counts.classes,
                                data.counts.subjects, data.counts.teachers, data.counts.students,
                                ofYear.assignments.value_or(0), ofYear.periods.value_or(0)});
        co_return data;
    }

    QCoro::Task<std::tuple<QJsonArray, Count>> reads =
        whenAll(myAssignments(school, caller.userId()), mySubmittedPeriodsOrNone(&m_client));
    const auto [assignments, mySubmitted] = co_await std::move(reads);
    data.assignments = assignments;
    data.counts.classes = rules::distinctCount(assignments, QStringLiteral("class_id"));
    data.counts.subjects = rules::distinctCount(assignments, QStringLiteral("subject_id"));
    // Any of the three unread leaves all three at 0.
    if (drafts && items && mySubmitted) {
        data.counts.aiDrafts = *drafts;
        data.counts.assessmentItems = *items;
        data.counts.submittedPeriods = *mySubmitted;
    }
    co_return data;
}

} // namespace velmora::app::dashboard
