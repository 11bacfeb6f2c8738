#include "app/core/attendance/attendance_service.h"

#include "app/core/common/caller.h"
#include "app/core/common/my_school.h"
#include "app/core/common/row_values.h"
#include "app/core/common/service_support.h"
#include "app/core/common/when_all.h"
#include "platform/backend/backend_client.h"
#include "platform/base/errors.h"

#include <QJsonObject>
#include <tuple>

namespace velmora::app::attendance {

namespace {

const QString dailyTable = QStringLiteral("attendance_daily");
const QString signInFirst = QStringLiteral("Please sign in.");

backend::UpsertOptions onConflict(const QString& columns) {
    backend::UpsertOptions options;
    options.onConflict = columns;
    return options;
}

// The caller's school, refusing a signed-out caller with the register's own sentence.
MySchool schoolOf(const Caller& caller) {
    if (!caller.isSignedIn())
        throw FormatError(signInFirst);
    return caller.school();
}

// The classes and years the teacher is assigned to in table; none for an administrator.
QCoro::Task<QJsonArray> assignedScopes(MySchool school, QString table, QString teacherId) {
    if (teacherId.isEmpty())
        co_return QJsonArray();
    co_return co_await school.select(table, QStringLiteral("class_id,academic_year_id"))
        .eq(QStringLiteral("teacher_user_id"), teacherId)
        .execute();
}

backend::QueryBuilder enrolmentsRead(backend::BackendClient& client, const QString& classId,
                                     const QString& yearId) {
    backend::QueryBuilder read =
        MySchool::ownRows(client, QStringLiteral("student_enrolments"),
                          QStringLiteral("student_id,students(id,full_name,student_code,gender)"));
    read.eq(QStringLiteral("class_id"), classId)
        .eq(QStringLiteral("academic_year_id"), yearId)
        .order(QStringLiteral("student_id"), false);
    return read;
}

QJsonObject dayRow(const RegisterDay& day, const Caller& caller, const MySchool& school,
                   const QString& status, const QString& studentId) {
    return school.stamped({{QStringLiteral("class_id"), day.classId},
                           {QStringLiteral("academic_year_id"), day.yearId},
                           {QStringLiteral("term_id"), day.termId},
                           {QStringLiteral("student_id"), studentId},
                           {QStringLiteral("attendance_date"), dayValue(day.date)},
                           {QStringLiteral("status"), status},
                           {QStringLiteral("recorded_by"), caller.userId()}});
}

// The class's term summary: its learners and the term's dates side by side, then the days
// recorded between those dates.
QCoro::Task<QList<LearnerTerm>> summaryOf(backend::BackendClient& client, QString classId,
                                          QString termId, QString yearId) {
    backend::QueryBuilder termRead =
        MySchool::ownRows(client, QStringLiteral("terms"), QStringLiteral("start_date,end_date"));
    termRead.eq(QStringLiteral("id"), termId);
    QCoro::Task<std::tuple<QJsonArray, QJsonArray>> reads =
        whenAll(readSignedInSchool(client, enrolmentsRead(client, classId, yearId)),
                readSignedInSchool(client, std::move(termRead)));
    const auto [enrolments, terms] = co_await std::move(reads);
    if (terms.size() != 1)
        throw PlainError(QStringLiteral("The term could not be found."));
    const QJsonObject term = terms.first().toObject();
    const QDate start =
        QDate::fromString(textOf(term.value(QStringLiteral("start_date"))), Qt::ISODate);
    const QDate end =
        QDate::fromString(textOf(term.value(QStringLiteral("end_date"))), Qt::ISODate);
    if (!start.isValid() || !end.isValid())
        throw FormatError(QStringLiteral("Set the term's start and end dates first."));
    backend::QueryBuilder dayRead =
        MySchool::ownRows(client, dailyTable, QStringLiteral("student_id,attendance_date,status"));
    dayRead.eq(QStringLiteral("class_id"), classId)
        .eq(QStringLiteral("academic_year_id"), yearId)
        .eq(QStringLiteral("term_id"), termId)
        .gte(QStringLiteral("attendance_date"), dayValue(start).toString())
        .lte(QStringLiteral("attendance_date"), dayValue(end).toString());
    const QJsonArray days = co_await readSignedInSchool(client, std::move(dayRead));
    co_return termSummary(enrolments, days, start, end);
}

} // namespace

AttendanceService::AttendanceService(backend::BackendClient& client)
    : m_client(client) {}

QCoro::Task<AttendanceContext> AttendanceService::context() {
    const Caller me = co_await Caller::read(m_client);
    const MySchool school = schoolOf(me);
    AttendanceContext context;
    context.isAdmin = me.isAdmin();
    const QString teacherId = context.isAdmin ? QString() : me.userId();
    QCoro::Task<std::tuple<QJsonArray, QJsonArray, QJsonArray, QJsonArray>> reads =
        whenAll(assignedScopes(school, QStringLiteral("teacher_assignments"), teacherId),
                assignedScopes(school, QStringLiteral("class_teacher_assignments"), teacherId),
                school.select(QStringLiteral("classes"), QStringLiteral("id,name,level,active"))
                    .eq(QStringLiteral("active"), true)
                    .order(QStringLiteral("level"), false)
                    .order(QStringLiteral("name"), false)
                    .execute(),
                readSchoolYears(m_client));
    const auto [teaching, classTeaching, classes, years] = co_await std::move(reads);
    QSet<QString> taught;
    for (const QJsonArray& rows : {teaching, classTeaching}) {
        for (const QJsonValue& value : rows) {
            const QJsonObject row = value.toObject();
            const QString classId = textOf(row.value(QStringLiteral("class_id")));
            taught.insert(classId);
            context.scopes.insert({classId, textOf(row.value(QStringLiteral("academic_year_id")))});
        }
    }
    context.classes = context.isAdmin ? classes : classesTaught(classes, taught);
    context.years = years;
    co_return context;
}

QCoro::Task<QJsonArray> AttendanceService::terms(QString yearId) {
    co_return co_await readYearTerms(m_client, yearId);
}

QCoro::Task<QJsonArray> AttendanceService::enrolledStudents(QString classId, QString yearId) {
    co_return co_await readSignedInSchool(m_client, enrolmentsRead(m_client, classId, yearId));
}

QCoro::Task<QJsonArray> AttendanceService::dayRecords(QString classId, QDate date) {
    backend::QueryBuilder read = MySchool::ownRows(
        m_client, dailyTable, QStringLiteral("id,student_id,status,note,attendance_date"));
    read.eq(QStringLiteral("class_id"), classId)
        .eq(QStringLiteral("attendance_date"), dayValue(date).toString());
    co_return co_await readSignedInSchool(m_client, std::move(read));
}

QCoro::Task<std::optional<QString>> AttendanceService::learnerStatus(QString classId, QDate date,
                                                                     QString studentId) {
    const MySchool school = co_await signedInSchool(m_client);
    const std::optional<QJsonObject> row =
        co_await school.select(dailyTable, QStringLiteral("student_id,status"))
            .eq(QStringLiteral("class_id"), classId)
            .eq(QStringLiteral("attendance_date"), dayValue(date).toString())
            .eq(QStringLiteral("student_id"), studentId)
            .maybeSingle();
    if (!row)
        co_return std::nullopt;
    co_return dayStatuses(QJsonArray{*row}).value(studentId);
}

QCoro::Task<void> AttendanceService::saveDay(RegisterDay day, QString status, QString studentId) {
    const Caller me = co_await Caller::read(m_client);
    const MySchool school = schoolOf(me);
    QJsonObject row = dayRow(day, me, school, status, studentId);
    row.insert(QStringLiteral("note"), QJsonValue::Null);
    const backend::UpsertOptions options = onConflict(QStringLiteral("student_id,attendance_date"));
    co_await m_client.from(dailyTable).upsert(row, options).execute();
}

QCoro::Task<void> AttendanceService::saveDayBatch(RegisterDay day, QStringList studentIds) {
    if (studentIds.isEmpty())
        co_return;
    const Caller me = co_await Caller::read(m_client);
    const MySchool school = schoolOf(me);
    QJsonArray rows;
    for (const QString& studentId : studentIds)
        rows.append(dayRow(day, me, school, QStringLiteral("present"), studentId));
    const backend::UpsertOptions options = onConflict(QStringLiteral("student_id,attendance_date"));
    co_await m_client.from(dailyTable).upsert(rows, options).execute();
}

QCoro::Task<QList<LearnerTerm>> AttendanceService::termSummary(QString classId, QString termId,
                                                               QString yearId) {
    co_return co_await summaryOf(m_client, classId, termId, yearId);
}

QCoro::Task<void> AttendanceService::syncTermSummary(QString classId, QString termId,
                                                     QString yearId) {
    const QList<LearnerTerm> summary = co_await summaryOf(m_client, classId, termId, yearId);
    const MySchool school = co_await signedInSchool(m_client);
    if (summary.isEmpty())
        co_return;
    QJsonArray rows;
    for (const LearnerTerm& line : summary)
        rows.append(school.stamped({{QStringLiteral("student_id"), line.studentId},
                                    {QStringLiteral("term_id"), termId},
                                    {QStringLiteral("present_days"), line.attendedDays},
                                    {QStringLiteral("school_days"), line.recordedDays}}));
    const backend::UpsertOptions options = onConflict(QStringLiteral("student_id,term_id"));
    co_await m_client.from(QStringLiteral("attendance_records")).upsert(rows, options).execute();
}

} // namespace velmora::app::attendance
