#include "app/core/dashboard/dashboard_service.h"

#include "app/core/common/caller.h"
#include "app/core/common/performance_trace.h"
#include "app/core/common/row_values.h"
#include "app/core/common/when_all.h"
#include "app/core/dashboard/dashboard_rules.h"
#include "platform/backend/backend_client.h"
#include "platform/base/clock.h"
#include "platform/base/errors.h"

#include <QDebug>
#include <algorithm>
#include <exception>

namespace velmora::app::dashboard {

namespace {

namespace rules = dashboard_rules;

const QString kSchoolColumns =
    QStringLiteral("id,name,school_code,region,district,address,phone,email,logo_url");
const QString kAssignmentColumns =
    QStringLiteral("id,class_id,subject_id,academic_year_id,classes(name,level),"
                   "subjects(name,code),academic_years(name)");
// Matches no term, so that a year without terms still sends a filter that is never empty.
const QString kNoTerm = QStringLiteral("00000000-0000-0000-0000-000000000000");

using Count = std::optional<qint64>; // none: the count could not be read

// The current academic year and its terms; a failed read leaves what was read so far.
struct YearFacts {
    QString name;
    QString id;
    QStringList termIds;
    int datedTerms = 0;
    std::optional<QJsonArray> terms; // when at least one term has both dates
};

struct YearCounts {
    YearFacts year;
    Count assignments = 0;
    Count periods = 0;
};

struct TeacherFigures {
    qint64 aiDrafts = 0;
    qint64 assessmentItems = 0;
    qint64 submittedPeriods = 0;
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

QCoro::Task<YearFacts> readYear(MySchool school, backend::BackendClient* client) {
    YearFacts facts;
    try {
        const std::optional<QJsonObject> year =
            co_await school.select(QStringLiteral("academic_years"), QStringLiteral("id,name"))
                .eq(QStringLiteral("is_current"), true)
                .order(QStringLiteral("name"), false)
                .limit(1)
                .maybeSingle();
        if (!year)
            co_return facts;
        facts.name = textOf(year->value(QStringLiteral("name")));
        facts.id = textOf(year->value(QStringLiteral("id")));
        if (facts.id.isEmpty())
            co_return facts;
        const QJsonArray terms = co_await client->from(QStringLiteral("terms"))
                                     .select(QStringLiteral("id,name,start_date,end_date"))
                                     .eq(QStringLiteral("academic_year_id"), facts.id)
                                     .order(QStringLiteral("start_date"))
                                     .execute();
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

// The year's counts wait for the year; they are 0, unasked, without one.
QCoro::Task<YearCounts> yearThenCounts(MySchool school, backend::BackendClient* client) {
    YearCounts counts;
    counts.year = co_await readYear(school, client);
    if (counts.year.id.isEmpty())
        co_return counts;
    const QStringList terms =
        counts.year.termIds.isEmpty() ? QStringList{kNoTerm} : counts.year.termIds;
    QCoro::Task<std::tuple<Count, Count>> reads =
        whenAll(safeCount(school.select(QStringLiteral("teacher_assignments"), QStringLiteral("id"))
                              .eq(QStringLiteral("academic_year_id"), counts.year.id)),
                safeCount(school.select(QStringLiteral("assessment_periods"), QStringLiteral("id"))
                              .in(QStringLiteral("term_id"), terms)));
    std::tie(counts.assignments, counts.periods) = co_await std::move(reads);
    co_return counts;
}

backend::QueryBuilder aiDrafts(const MySchool& school) {
    backend::QueryBuilder query =
        school.select(QStringLiteral("question_bank"), QStringLiteral("id"));
    query.eq(QStringLiteral("source"), QStringLiteral("ai")).eq(QStringLiteral("approved"), false);
    return query;
}

backend::QueryBuilder assessmentItems(const MySchool& school) {
    backend::QueryBuilder query =
        school.select(QStringLiteral("assessments"), QStringLiteral("id"));
    query.in(QStringLiteral("status"),
             QStringList{QStringLiteral("review"), QStringLiteral("draft")});
    return query;
}

QCoro::Task<qint64> count(backend::QueryBuilder query) {
    co_return co_await query.count();
}

QCoro::Task<qint64> mySubmittedPeriods(backend::BackendClient* client) {
    const QJsonValue reply = co_await client->rpc(QStringLiteral("velmora_my_submitted_periods"));
    co_return qint64(numberOf(reply));
}

// The school's drafts and items and the teacher's own submitted periods; any failure leaves all
// three at 0, unreported.
QCoro::Task<TeacherFigures> teacherFigures(MySchool school, backend::BackendClient* client) {
    TeacherFigures figures;
    try {
        QCoro::Task<std::tuple<qint64, qint64, qint64>> reads = whenAll(
            count(aiDrafts(school)), count(assessmentItems(school)), mySubmittedPeriods(client));
        std::tie(figures.aiDrafts, figures.assessmentItems, figures.submittedPeriods) =
            co_await std::move(reads);
    } catch (const std::exception&) {
        figures = {};
    }
    co_return figures;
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

QCoro::Task<DashboardData> DashboardService::read() {
    const Caller caller = co_await Caller::readWithSchool(kSchoolColumns, m_client);
    if (!caller.isSignedIn())
        throw FormatError(QStringLiteral("Please sign in."));
    const MySchool school =
        caller.school(QStringLiteral("Your account is not linked to a school."));

    DashboardData data;
    data.yearLabel = rules::defaultYearLabel(Clock::now().toUTC().date());
    data.role = caller.role();
    if (!caller.fullName().isEmpty())
        data.userName = caller.fullName();
    data.school = caller.schoolRow();
    if (data.school && !textOf(data.school->value(QStringLiteral("name"))).isEmpty())
        data.schoolName = textOf(data.school->value(QStringLiteral("name")));

    if (!rules::isTeacher(data.role)) {
        const QStringList teacherRoles{QStringLiteral("teacher"), QStringLiteral("class_teacher")};
        QCoro::Task<std::tuple<YearCounts, Count, Count, Count, Count, Count, Count, Count>> reads =
            whenAll(
                yearThenCounts(school, &m_client),
                safeCount(school.select(QStringLiteral("students"), QStringLiteral("id"))
                              .eq(QStringLiteral("status"), QStringLiteral("active"))),
                safeCount(school.select(QStringLiteral("school_users"), QStringLiteral("id"))
                              .in(QStringLiteral("role"), teacherRoles)),
                safeCount(school.select(QStringLiteral("classes"), QStringLiteral("id"))
                              .eq(QStringLiteral("active"), true)),
                safeCount(school.select(QStringLiteral("subjects"), QStringLiteral("id"))
                              .eq(QStringLiteral("active"), true)),
                safeCount(aiDrafts(school)), safeCount(assessmentItems(school)),
                safeCount(school.select(QStringLiteral("assessment_periods"), QStringLiteral("id"))
                              .eq(QStringLiteral("status"), QStringLiteral("submitted"))));
        const auto [year, students, teachers, classes, subjects, drafts, items, submitted] =
            co_await std::move(reads);
        takeYear(data, year.year);
        const QList<Count> all{students, teachers,  classes,          subjects,    drafts,
                               items,    submitted, year.assignments, year.periods};
        data.countsFailed = std::any_of(all.begin(), all.end(), [](Count c) { return !c; });
        data.counts = {students.value_or(0), teachers.value_or(0), classes.value_or(0),
                       subjects.value_or(0), drafts.value_or(0),   items.value_or(0),
                       submitted.value_or(0)};
        data.setupStatus =
            rules::setupStatus({!year.year.id.isEmpty(), year.year.datedTerms, data.counts.classes,
                                data.counts.subjects, data.counts.teachers, data.counts.students,
                                year.assignments.value_or(0), year.periods.value_or(0)});
        co_return data;
    }

    QCoro::Task<std::tuple<QJsonArray, TeacherFigures, YearFacts>> reads =
        whenAll(school.select(QStringLiteral("teacher_assignments"), kAssignmentColumns)
                    .eq(QStringLiteral("teacher_user_id"), caller.userId())
                    .order(QStringLiteral("academic_year_id"), false)
                    .execute(),
                teacherFigures(school, &m_client), readYear(school, &m_client));
    const auto [assignments, figures, year] = co_await std::move(reads);
    takeYear(data, year);
    data.assignments = assignments;
    data.counts.classes = rules::distinctCount(assignments, QStringLiteral("class_id"));
    data.counts.subjects = rules::distinctCount(assignments, QStringLiteral("subject_id"));
    data.counts.aiDrafts = figures.aiDrafts;
    data.counts.assessmentItems = figures.assessmentItems;
    data.counts.submittedPeriods = figures.submittedPeriods;
    co_return data;
}

} // namespace velmora::app::dashboard
