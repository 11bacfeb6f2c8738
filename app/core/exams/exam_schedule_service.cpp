/*
 * Builds the reads and procedure calls behind the examination timetable. Each read resolves the
 * caller, takes the school from callerSchool and gives an empty array without one, then runs a
 * query limited to that school. Changes are sent as remote procedure calls: create and update
 * share one set of arguments, and the status moves and removal share one helper that needs only a
 * procedure name and a session id.
 */
#include "app/core/exams/exam_schedule_service.h"

#include "app/core/common/caller.h"
#include "app/core/common/status_move.h"
#include "app/core/routing/staff_roles.h"
#include "platform/backend/backend_client.h"
#include "platform/base/errors.h"

namespace velmora::app::exams {

namespace {

// The nested parentheses embed related rows, so one read brings the paper, its period with class,
// subject and term, and the invigilators with their names.
const QString kSessionColumns = QStringLiteral(
    "id,school_id,academic_year_id,exam_paper_id,exam_date,start_time,end_time,venue,status,"
    "notes,created_by,created_at,updated_at,exam_papers(title,paper_code,total_marks,"
    "duration_minutes,assessment_periods(class_id,subject_id,classes(name,level),"
    "subjects(name,code),terms(name))),exam_session_invigilators(id,teacher_user_id,"
    "school_users(full_name))");
const QString kPaperColumns = QStringLiteral(
    "id,title,paper_code,total_marks,duration_minutes,status,assessment_period_id,"
    "assessment_periods(class_id,subject_id,term_id,classes(name,level),subjects(name,code),"
    "terms(name))");
// Both roles count as teaching staff when invigilators are offered.
const QStringList kTeacherRoles{QStringLiteral("teacher"), QStringLiteral("class_teacher")};
const QString kYearColumns =
    QStringLiteral("id,name,is_current,terms(id,name,start_date,end_date)");

// Keeps the first occurrence of each id and the order of entry: a, b, a becomes a, b. An empty id
// is kept like any other.
QStringList distinct(const QStringList& ids) {
    QStringList kept;
    for (const QString& id : ids) {
        if (!kept.contains(id))
            kept.append(id);
    }
    return kept;
}

// The arguments that create and update have in common; each adds its own ids afterwards. Venue and
// notes arrive as typed and are trimmed here, so a blank note is sent as empty text, not as null.
QJsonObject sessionFields(const ExamSessionInput& session) {
    return {
        {QStringLiteral("p_academic_year_id"), session.academicYearId},
        {QStringLiteral("p_exam_paper_id"), session.paperId},
        {QStringLiteral("p_exam_date"), session.examDate},
        {QStringLiteral("p_start_time"), session.startTime},
        {QStringLiteral("p_end_time"), session.endTime},
        {QStringLiteral("p_venue"), session.venue.trimmed()},
        {QStringLiteral("p_notes"), session.notes.trimmed()},
        {QStringLiteral("p_invigilator_ids"),
         QJsonArray::fromStringList(distinct(session.invigilatorIds))},
    };
}

} // namespace

// Only a reference is kept, so the client must outlive the service and every task still running on
// it.
ExamScheduleService::ExamScheduleService(backend::BackendClient& client)
    : m_client(client) {}

// Two different outcomes: no profile gives none, which the reads turn into an empty list, while a
// profile without a school raises the refusal text passed here.
std::optional<MySchool> ExamScheduleService::callerSchool(const Caller& caller) {
    if (!caller.hasProfile())
        return std::nullopt;
    return caller.school(profileNotLoaded);
}

// The year id is taken by value because the coroutine suspends before using it; a reference could
// dangle by then.
QCoro::Task<QJsonArray> ExamScheduleService::sessions(QString yearId) {
    const Caller me = co_await Caller::read(m_client);
    const std::optional<MySchool> school = callerSchool(me);
    if (!school)
        co_return QJsonArray();
    backend::QueryBuilder query = school->select(QStringLiteral("exam_sessions"), kSessionColumns);
    if (!yearId.isEmpty())
        query.eq(QStringLiteral("academic_year_id"), yearId);
    // The role narrows the query itself, so drafts and cancelled sessions are not fetched for a
    // teacher.
    if (staff_roles::isTeacher(me.role()))
        query.eq(QStringLiteral("status"), QStringLiteral("published"));
    // The start time only breaks ties within a date: of two sessions on one day at 08:30 and
    // 13:00, the 13:00 one comes first.
    co_return co_await query.order(QStringLiteral("exam_date"), false)
        .order(QStringLiteral("start_time"), false)
        .execute();
}

QCoro::Task<QJsonArray> ExamScheduleService::teachers() {
    const Caller me = co_await Caller::read(m_client);
    const std::optional<MySchool> school = callerSchool(me);
    if (!school)
        co_return QJsonArray();
    co_return co_await school
        ->select(QStringLiteral("school_users"), QStringLiteral("id,full_name,role"))
        .in(QStringLiteral("role"), kTeacherRoles)
        .order(QStringLiteral("full_name"), false)
        .execute();
}

QCoro::Task<QJsonArray> ExamScheduleService::papers() {
    const Caller me = co_await Caller::read(m_client);
    const std::optional<MySchool> school = callerSchool(me);
    if (!school)
        co_return QJsonArray();
    co_return co_await school->select(QStringLiteral("exam_papers"), kPaperColumns)
        .eq(QStringLiteral("status"), QStringLiteral("published"))
        .order(QStringLiteral("created_at"), false)
        .execute();
}

QCoro::Task<QJsonArray> ExamScheduleService::academicYears() {
    const Caller me = co_await Caller::read(m_client);
    const std::optional<MySchool> school = callerSchool(me);
    if (!school)
        co_return QJsonArray();
    // Names sort as text, so "2025/2026" comes before "2024/2025". The embedded terms are given no
    // order of their own.
    co_return co_await school->select(QStringLiteral("academic_years"), kYearColumns)
        .order(QStringLiteral("name"), false)
        .execute();
}

QCoro::Task<void> ExamScheduleService::create(ExamSessionInput session) {
    const Caller me = co_await Caller::read(m_client);
    // Both ids go into the arguments below, so both must be known. Unlike the reads this throws,
    // since an empty result would look like a created session.
    if (!me.hasSchool() || !me.isSignedIn())
        throw FormatError(profileNotLoaded);
    QJsonObject args = sessionFields(session);
    args.insert(QStringLiteral("p_school_id"), me.schoolId());
    args.insert(QStringLiteral("p_created_by"), me.userId());
    co_await m_client.rpc(QStringLiteral("create_exam_session"), args);
}

QCoro::Task<void> ExamScheduleService::update(QString sessionId, ExamSessionInput session) {
    // The whole field set is sent each time, so the caller must fill in unchanged fields too. The
    // caller's profile is not read here.
    QJsonObject args = sessionFields(session);
    args.insert(QStringLiteral("p_session_id"), sessionId);
    co_await m_client.rpc(QStringLiteral("update_exam_session"), args);
}

QCoro::Task<void> ExamScheduleService::publish(QString sessionId) {
    co_await move(QStringLiteral("publish_exam_session"), sessionId);
}

QCoro::Task<void> ExamScheduleService::cancel(QString sessionId) {
    co_await move(QStringLiteral("cancel_exam_session"), sessionId);
}

QCoro::Task<void> ExamScheduleService::reopen(QString sessionId) {
    co_await move(QStringLiteral("reopen_exam_session"), sessionId);
}

QCoro::Task<void> ExamScheduleService::remove(QString sessionId) {
    co_await move(QStringLiteral("delete_exam_session"), sessionId);
}

// Works for every procedure whose id parameter is named p_session_id; one with another parameter
// name cannot go through here.
QCoro::Task<void> ExamScheduleService::move(QString procedure, QString sessionId) {
    co_await moveStatus(m_client, {procedure, QStringLiteral("p_session_id")}, sessionId);
}

} // namespace velmora::app::exams
