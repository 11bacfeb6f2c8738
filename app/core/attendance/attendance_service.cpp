#include "app/core/attendance/attendance_service.h"

#include "app/core/common/my_school.h"
#include "app/core/common/row_values.h"
#include "app/core/common/service_support.h"
#include "platform/backend/backend_client.h"
#include "platform/base/errors.h"

#include <QJsonObject>

namespace velmora::app::attendance {

namespace {

const QString dailyTable = QStringLiteral("attendance_daily");

backend::UpsertOptions onConflict(const QString& columns) {
    backend::UpsertOptions options;
    options.onConflict = columns;
    return options;
}

QJsonValue userIdOrNull(const QString& userId) {
    return userId.isEmpty() ? QJsonValue(QJsonValue::Null) : QJsonValue(userId);
}

bool isAdminRole(const QString& role) {
    return role == QLatin1String("school_admin") || role == QLatin1String("platform_admin");
}

} // namespace

AttendanceService::AttendanceService(backend::BackendClient& client)
    : m_client(client) {}

QCoro::Task<QString> AttendanceService::schoolId() {
    co_return co_await signedInSchoolId(m_client);
}

QCoro::Task<AttendanceContext> AttendanceService::context() {
    if (currentUserId(m_client).isEmpty())
        throw FormatError(QStringLiteral("Please sign in."));
    const std::optional<QJsonObject> staff =
        co_await readStaffRow(m_client, QStringLiteral("id,school_id,role"));
    const QString school = schoolIdOf(staff);
    if (school.isEmpty())
        throw FormatError(MySchool::profileNotFound);

    AttendanceContext context;
    context.isAdmin = isAdminRole(textOf(staff->value(QStringLiteral("role"))));
    QSet<QString> taught;
    if (!context.isAdmin) {
        const QString userId = currentUserId(m_client);
        for (const QString& table :
             {QStringLiteral("teacher_assignments"), QStringLiteral("class_teacher_assignments")}) {
            const QJsonArray rows = co_await m_client.from(table)
                                        .select(QStringLiteral("class_id,academic_year_id"))
                                        .eq(QStringLiteral("teacher_user_id"), userId)
                                        .eq(QStringLiteral("school_id"), school)
                                        .execute();
            for (const QJsonValue& row : rows) {
                const QString classId = textOf(row.toObject().value(QStringLiteral("class_id")));
                taught.insert(classId);
                context.scopes.insert(
                    {classId, textOf(row.toObject().value(QStringLiteral("academic_year_id")))});
            }
        }
    }
    const QJsonArray classes = co_await m_client.from(QStringLiteral("classes"))
                                   .select(QStringLiteral("id,name,level,active"))
                                   .eq(QStringLiteral("school_id"), school)
                                   .eq(QStringLiteral("active"), true)
                                   .order(QStringLiteral("level"), false)
                                   .order(QStringLiteral("name"), false)
                                   .execute();
    context.classes = context.isAdmin ? classes : classesTaught(classes, taught);
    context.years = co_await m_client.from(QStringLiteral("academic_years"))
                        .select(QStringLiteral("id,name,is_current"))
                        .eq(QStringLiteral("school_id"), school)
                        .order(QStringLiteral("name"), false)
                        .execute();
    co_return context;
}

QCoro::Task<QJsonArray> AttendanceService::terms(QString yearId) {
    co_return co_await m_client.from(QStringLiteral("terms"))
        .select(QStringLiteral("id,name,start_date,end_date,academic_year_id"))
        .eq(QStringLiteral("academic_year_id"), yearId)
        .order(QStringLiteral("start_date"), false)
        .execute();
}

QCoro::Task<QJsonArray> AttendanceService::enrolledStudents(QString classId, QString yearId) {
    co_return co_await m_client.from(QStringLiteral("student_enrolments"))
        .select(QStringLiteral("student_id,students(id,full_name,student_code,gender)"))
        .eq(QStringLiteral("class_id"), classId)
        .eq(QStringLiteral("academic_year_id"), yearId)
        .order(QStringLiteral("student_id"), false)
        .execute();
}

QCoro::Task<QJsonArray> AttendanceService::dayRecords(QString classId, QDate date) {
    co_return co_await m_client.from(dailyTable)
        .select(QStringLiteral("id,student_id,status,note,attendance_date"))
        .eq(QStringLiteral("class_id"), classId)
        .eq(QStringLiteral("attendance_date"), dayValue(date).toString())
        .execute();
}

QCoro::Task<std::optional<QString>> AttendanceService::learnerStatus(QString classId, QDate date,
                                                                     QString studentId) {
    const std::optional<QJsonObject> row =
        co_await m_client.from(dailyTable)
            .select(QStringLiteral("student_id,status"))
            .eq(QStringLiteral("class_id"), classId)
            .eq(QStringLiteral("attendance_date"), dayValue(date).toString())
            .eq(QStringLiteral("student_id"), studentId)
            .maybeSingle();
    if (!row)
        co_return std::nullopt;
    co_return dayStatuses(QJsonArray{*row}).value(studentId);
}

QJsonObject AttendanceService::dayRow(const RegisterDay& day, const QString& schoolId,
                                      const QString& status, const QString& studentId) const {
    return {{QStringLiteral("school_id"), schoolId},
            {QStringLiteral("class_id"), day.classId},
            {QStringLiteral("academic_year_id"), day.yearId},
            {QStringLiteral("term_id"), day.termId},
            {QStringLiteral("student_id"), studentId},
            {QStringLiteral("attendance_date"), dayValue(day.date)},
            {QStringLiteral("status"), status},
            {QStringLiteral("recorded_by"), userIdOrNull(currentUserId(m_client))}};
}

QCoro::Task<void> AttendanceService::saveDay(RegisterDay day, QString schoolId, QString status,
                                             QString studentId) {
    QJsonObject row = dayRow(day, schoolId, status, studentId);
    row.insert(QStringLiteral("note"), QJsonValue::Null);
    const backend::UpsertOptions options = onConflict(QStringLiteral("student_id,attendance_date"));
    co_await m_client.from(dailyTable).upsert(row, options).execute();
}

QCoro::Task<void> AttendanceService::saveDayBatch(RegisterDay day, QString schoolId,
                                                  QStringList studentIds) {
    if (studentIds.isEmpty())
        co_return;
    QJsonArray rows;
    for (const QString& studentId : studentIds)
        rows.append(dayRow(day, schoolId, QStringLiteral("present"), studentId));
    const backend::UpsertOptions options = onConflict(QStringLiteral("student_id,attendance_date"));
    co_await m_client.from(dailyTable).upsert(rows, options).execute();
}

QCoro::Task<QList<LearnerTerm>> AttendanceService::termSummary(QString classId, QString termId,
                                                               QString yearId) {
    const QJsonArray enrolments = co_await enrolledStudents(classId, yearId);
    const QJsonObject term = co_await m_client.from(QStringLiteral("terms"))
                                 .select(QStringLiteral("start_date,end_date"))
                                 .eq(QStringLiteral("id"), termId)
                                 .single();
    const QDate start =
        QDate::fromString(textOf(term.value(QStringLiteral("start_date"))), Qt::ISODate);
    const QDate end =
        QDate::fromString(textOf(term.value(QStringLiteral("end_date"))), Qt::ISODate);
    if (!start.isValid() || !end.isValid())
        throw FormatError(QStringLiteral("Set the term's start and end dates first."));
    const QJsonArray days = co_await m_client.from(dailyTable)
                                .select(QStringLiteral("student_id,attendance_date,status"))
                                .eq(QStringLiteral("class_id"), classId)
                                .eq(QStringLiteral("academic_year_id"), yearId)
                                .eq(QStringLiteral("term_id"), termId)
                                .gte(QStringLiteral("attendance_date"), dayValue(start).toString())
                                .lte(QStringLiteral("attendance_date"), dayValue(end).toString())
                                .execute();
    co_return attendance::termSummary(enrolments, days, start, end);
}

QCoro::Task<void> AttendanceService::syncTermSummary(QString classId, QString termId,
                                                     QString yearId) {
    const QString school = co_await schoolId();
    const QList<LearnerTerm> summary = co_await termSummary(classId, termId, yearId);
    if (summary.isEmpty())
        co_return;
    QJsonArray rows;
    for (const LearnerTerm& line : summary)
        rows.append(QJsonObject{{QStringLiteral("school_id"), school},
                                {QStringLiteral("student_id"), line.studentId},
                                {QStringLiteral("term_id"), termId},
                                {QStringLiteral("present_days"), line.attendedDays},
                                {QStringLiteral("school_days"), line.recordedDays}});
    const backend::UpsertOptions options = onConflict(QStringLiteral("student_id,term_id"));
    co_await m_client.from(QStringLiteral("attendance_records")).upsert(rows, options).execute();
}

} // namespace velmora::app::attendance
