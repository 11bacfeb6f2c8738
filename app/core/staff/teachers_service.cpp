/*
 * Loads teachers and their assignments, changes those assignments, and manages invitations for new
 * teachers. Simple reads and single row changes resolve the school and then go to the tables.
 * Replacing or changing a set of assignments and removing a teacher are each one call to a
 * database function. Invitations share one server function, where the "action" field selects
 * listing, creating or deleting; invokeInvitations checks the form of the reply, and its callers
 * check whether it reports success.
 */
#include "app/core/staff/teachers_service.h"

#include "app/core/common/my_school.h"
#include "app/core/config/app_config.h"
#include "app/core/staff/assignment_order.h"
#include "platform/backend/backend_client.h"
#include "platform/backend/functions_client.h"
#include "platform/base/errors.h"
#include "velmora/build_settings.h"

namespace velmora::app::staff {

namespace {

const QString kUnexpectedReply =
    QStringLiteral("The invitation service returned an unexpected response.");

} // namespace

// The reference must stay valid for as long as the service or one of its tasks is in use. The
// tasks take their arguments by value, since a reference to a caller's temporary could dangle once
// a task has been suspended.
TeachersService::TeachersService(backend::BackendClient& client)
    : m_client(client) {}

QCoro::Task<QJsonArray> TeachersService::teachers() {
    const MySchool school = co_await MySchool::resolve(m_client);
    // Administrators are not listed here, though StaffHrService::staff includes them, so the two
    // lists can differ in length for one school.
    const QStringList roles{QStringLiteral("teacher"), QStringLiteral("class_teacher")};
    co_return co_await school.select(QStringLiteral("school_users"))
        .in(QStringLiteral("role"), roles)
        .order(QStringLiteral("full_name"), false)
        .execute();
}

QCoro::Task<QJsonArray> TeachersService::assignments() {
    const MySchool school = co_await MySchool::resolve(m_client);
    // The query needs a name because inAssignmentOrder takes a non-const reference, which cannot
    // bind to a temporary. The embedded subjects(name) is what subjectNames reads.
    backend::QueryBuilder read =
        school.select(QStringLiteral("teacher_assignments"),
                      QStringLiteral("id, teacher_user_id, class_id, subject_id, academic_year_id, "
                                     "school_id, school_users(full_name), classes(name,level), "
                                     "subjects(name), academic_years(name)"));
    co_return co_await inAssignmentOrder(read).execute();
}

QCoro::Task<void> TeachersService::addAssignment(QString classId, QString subjectId,
                                                 QString teacherUserId, QString academicYearId) {
    const MySchool school = co_await MySchool::resolve(m_client);
    const QJsonObject row = school.stamped({{QStringLiteral("teacher_user_id"), teacherUserId},
                                            {QStringLiteral("class_id"), classId},
                                            {QStringLiteral("subject_id"), subjectId},
                                            {QStringLiteral("academic_year_id"), academicYearId}});
    // This is a plain insert, not an upsert, so adding the same assignment again sends another row
    // instead of replacing the first.
    co_await m_client.from(QStringLiteral("teacher_assignments")).insert(row).execute();
}

// Expects the id of the assignment row, not the class and subject key used by the grid.
QCoro::Task<void> TeachersService::deleteAssignment(QString assignmentId) {
    const MySchool school = co_await MySchool::resolve(m_client);
    co_await school.remove(QStringLiteral("teacher_assignments"), assignmentId);
}

// Sends the complete list the teacher should hold for the year, not a difference. An empty list is
// still sent, as an empty array. Because it is one call, the client never has old rows deleted and
// new ones not yet inserted between two requests of its own.
QCoro::Task<void> TeachersService::replaceAssignments(QList<TeachingAssignmentItem> items,
                                                      QString teacherUserId,
                                                      QString academicYearId) {
    QJsonArray list;
    for (const TeachingAssignmentItem& item : items)
        list.append(QJsonObject{{QStringLiteral("class_id"), item.classId},
                                {QStringLiteral("subject_id"), item.subjectId}});
    // The database function receives its arguments by name, so these keys must match its parameter
    // names.
    const QJsonObject args{{QStringLiteral("p_teacher_id"), teacherUserId},
                           {QStringLiteral("p_year_id"), academicYearId},
                           {QStringLiteral("p_assignments"), list}};
    co_await m_client.rpc(QStringLiteral("velmora_replace_teacher_assignments"), args);
}

// Sends only the difference. Additions are given by class and subject because they have no row
// yet, and removals by the id of their row. Going from cells A::1 and B::1 to B::1 and C::1 means
// adding class C with subject 1 and removing the id of the row for A::1.
QCoro::Task<void> TeachersService::changeAssignments(QString teacherUserId, QString academicYearId,
                                                     QList<TeachingAssignmentItem> added,
                                                     QStringList removedAssignmentIds) {
    QJsonArray additions;
    for (const TeachingAssignmentItem& item : added)
        additions.append(QJsonObject{{QStringLiteral("class_id"), item.classId},
                                     {QStringLiteral("subject_id"), item.subjectId}});
    const QJsonObject args{
        {QStringLiteral("p_teacher_id"), teacherUserId},
        {QStringLiteral("p_year_id"), academicYearId},
        {QStringLiteral("p_add"), additions},
        {QStringLiteral("p_remove"), QJsonArray::fromStringList(removedAssignmentIds)}};
    co_await m_client.rpc(QStringLiteral("velmora_change_teacher_assignments"), args);
}

// Only the id is sent; what happens to the teacher's account and assignments is decided by the
// database function.
QCoro::Task<void> TeachersService::removeTeacher(QString teacherUserId) {
    const QJsonObject args{{QStringLiteral("p_teacher_id"), teacherUserId}};
    co_await m_client.rpc(QStringLiteral("remove_school_teacher"), args);
}

QCoro::Task<QJsonObject> TeachersService::invokeInvitations(QJsonObject request) {
    const QJsonValue reply =
        co_await m_client.functions().invoke(QStringLiteral("send-teacher-invitation"), request);
    // A reply that is null, a list or plain text is refused here, so callers can look up fields
    // without testing the type again. Failures of the call itself pass through unchanged.
    if (!reply.isObject())
        throw FormatError(kUnexpectedReply);
    co_return reply.toObject();
}

QCoro::Task<QList<QJsonObject>> TeachersService::invitations() {
    const QJsonObject request{{QStringLiteral("action"), QStringLiteral("list")}};
    const QJsonObject reply = co_await invokeInvitations(request);
    // Success must be exactly true: a missing field or the text "true" counts as a failure, so an
    // incomplete reply is not mistaken for an empty list.
    if (reply.value(QStringLiteral("success")) != QJsonValue(true))
        throw FormatError(QStringLiteral("Could not load teacher invitations."));
    QList<QJsonObject> result;
    // A missing "invitations" field reads as an empty array and gives an empty result. Entries
    // that are not objects are dropped, which leaves only rows that invitationState can read.
    for (const QJsonValue& entry : reply.value(QStringLiteral("invitations")).toArray()) {
        if (entry.isObject())
            result.append(entry.toObject());
    }
    co_return result;
}

QJsonObject TeachersService::invitationCreateRequest(const QString& email, const QString& fullName,
                                                     const QString& role) {
    const QString callback = AppConfig::deepLinkScheme() + QStringLiteral("://") +
                             AppConfig::deepLinkHost() + QLatin1Char('/');
    // The email is trimmed and put in lower case so that different ways of typing one address are
    // sent alike. The name is only trimmed, and the role is passed on as given.
    return QJsonObject{
        {QStringLiteral("action"), QStringLiteral("create")},
        {QStringLiteral("linkTarget"), callback.startsWith(QLatin1String("io.supabase.velmora:"))
                                           ? QStringLiteral("native")
                                           : QStringLiteral("web")},
        {QStringLiteral("email"), email.trimmed().toLower()},
        {QStringLiteral("fullName"), fullName.trimmed()},
        {QStringLiteral("role"), role},
        {QStringLiteral("appUrl"), QString::fromUtf8(build::websiteOrigin)}};
}

QCoro::Task<QJsonObject> TeachersService::addTeacher(QString email, QString fullName,
                                                     QString role) {
    // Checked before any request is made; a text of spaces alone counts as empty.
    if (email.trimmed().isEmpty() || fullName.trimmed().isEmpty())
        throw FormatError(QStringLiteral("Teacher name and email are required."));
    const QJsonObject reply =
        co_await invokeInvitations(invitationCreateRequest(email, fullName, role));
    // Only an explicit false is an error here, which is looser than in the other two invitation
    // calls. A reply without the field goes back to the caller, who gets the whole object and can
    // read its details.
    if (reply.value(QStringLiteral("success")) == QJsonValue(false))
        throw FormatError(QStringLiteral("Could not create teacher invitation."));
    co_return reply;
}

QCoro::Task<void> TeachersService::deletePendingInvitation(QString invitationId) {
    const QJsonObject request{{QStringLiteral("action"), QStringLiteral("delete_pending")},
                              {QStringLiteral("invitationId"), invitationId}};
    const QJsonObject reply = co_await invokeInvitations(request);
    // A normal return means that the service confirmed the deletion, since anything other than
    // exactly true throws.
    if (reply.value(QStringLiteral("success")) != QJsonValue(true))
        throw FormatError(QStringLiteral("Could not delete the pending invitation."));
}

} // namespace velmora::app::staff
