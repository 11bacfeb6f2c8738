#include "app/core/exams/exam_schedule_service.h"

#include "app/core/common/service_support.h"
#include "platform/backend/backend_client.h"
#include "platform/base/errors.h"

namespace velmora::app::exams {

namespace {

const QString kProfileColumns = QStringLiteral("id,school_id,role,full_name");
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
const QStringList kTeacherRoles{QStringLiteral("teacher"), QStringLiteral("class_teacher")};
const QString kYearColumns =
    QStringLiteral("id,name,is_current,terms(id,name,start_date,end_date)");

bool isTeacher(const QJsonObject& profile) {
    const QString role = profile.value(QStringLiteral("role")).toString();
    return role == QLatin1String("teacher") || role == QLatin1String("class_teacher");
}

QStringList distinct(const QStringList& ids) {
    QStringList kept;
    for (const QString& id : ids) {
        if (!kept.contains(id))
            kept.append(id);
    }
    return kept;
}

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

ExamScheduleService::ExamScheduleService(backend::BackendClient& client)
    : m_client(client) {}

QCoro::Task<std::optional<QJsonObject>> ExamScheduleService::profile() {
    co_return co_await readStaffRow(m_client, kProfileColumns);
}

bool ExamScheduleService::isAdmin(const std::optional<QJsonObject>& profile) {
    const QString role = profile ? profile->value(QStringLiteral("role")).toString() : QString();
    return role == QLatin1String("school_admin") || role == QLatin1String("platform_admin");
}

QCoro::Task<std::optional<QJsonObject>> ExamScheduleService::schoolProfile() {
    const std::optional<QJsonObject> me = co_await profile();
    // A row without a school would read without the school filter: refuse instead.
    if (me && schoolIdOf(me).isEmpty())
        throw FormatError(profileNotLoaded);
    co_return me;
}

QCoro::Task<QJsonArray> ExamScheduleService::sessions(QString yearId) {
    const std::optional<QJsonObject> me = co_await schoolProfile();
    if (!me)
        co_return QJsonArray();
    backend::QueryBuilder query = m_client.from(QStringLiteral("exam_sessions"));
    query.select(kSessionColumns).eq(QStringLiteral("school_id"), schoolIdOf(me));
    if (!yearId.isEmpty())
        query.eq(QStringLiteral("academic_year_id"), yearId);
    if (isTeacher(*me))
        query.eq(QStringLiteral("status"), QStringLiteral("published"));
    co_return co_await query.order(QStringLiteral("exam_date"), false)
        .order(QStringLiteral("start_time"), false)
        .execute();
}

QCoro::Task<QJsonArray> ExamScheduleService::teachers() {
    const std::optional<QJsonObject> me = co_await schoolProfile();
    if (!me)
        co_return QJsonArray();
    co_return co_await m_client.from(QStringLiteral("school_users"))
        .select(QStringLiteral("id,full_name,role"))
        .eq(QStringLiteral("school_id"), schoolIdOf(me))
        .in(QStringLiteral("role"), kTeacherRoles)
        .order(QStringLiteral("full_name"), false)
        .execute();
}

QCoro::Task<QJsonArray> ExamScheduleService::papers() {
    const std::optional<QJsonObject> me = co_await schoolProfile();
    if (!me)
        co_return QJsonArray();
    co_return co_await m_client.from(QStringLiteral("exam_papers"))
        .select(kPaperColumns)
        .eq(QStringLiteral("school_id"), schoolIdOf(me))
        .eq(QStringLiteral("status"), QStringLiteral("published"))
        .order(QStringLiteral("created_at"), false)
        .execute();
}

QCoro::Task<QJsonArray> ExamScheduleService::academicYears() {
    const std::optional<QJsonObject> me = co_await schoolProfile();
    if (!me)
        co_return QJsonArray();
    co_return co_await m_client.from(QStringLiteral("academic_years"))
        .select(kYearColumns)
        .eq(QStringLiteral("school_id"), schoolIdOf(me))
        .order(QStringLiteral("name"), false)
        .execute();
}

QCoro::Task<void> ExamScheduleService::create(ExamSessionInput session) {
    const std::optional<QJsonObject> me = co_await profile();
    const QString userId = currentUserId(m_client);
    if (schoolIdOf(me).isEmpty() || userId.isEmpty())
        throw FormatError(profileNotLoaded);
    QJsonObject args = sessionFields(session);
    args.insert(QStringLiteral("p_school_id"), schoolIdOf(me));
    args.insert(QStringLiteral("p_created_by"), userId);
    co_await m_client.rpc(QStringLiteral("create_exam_session"), args);
}

QCoro::Task<void> ExamScheduleService::update(QString sessionId, ExamSessionInput session) {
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

QCoro::Task<void> ExamScheduleService::move(QString procedure, QString sessionId) {
    const QJsonObject args{{QStringLiteral("p_session_id"), sessionId}};
    co_await m_client.rpc(procedure, args);
}

} // namespace velmora::app::exams
