/*
 * Loads and saves staff profiles, daily attendance and leave records through the backend client.
 * Each public task first resolves the user's school, then sends its request, so a failure to find
 * the school surfaces before any other check. Both ways of saving attendance build their rows with
 * attendanceRow and use the same conflict columns. The embedded accounts and profiles in the
 * results have the keys that the staff_hr functions read. The service keeps no data of its own, so
 * a caller sees a change only by loading again.
 */
#include "app/core/staff/staff_hr_service.h"

#include "app/core/common/my_school.h"
#include "app/core/common/service_support.h"
#include "platform/backend/backend_client.h"
#include "platform/base/clock.h"
#include "platform/base/errors.h"

namespace velmora::app::staff {

namespace {

// An empty id is sent as null, so a column that refers to a user never receives an empty string.
// Both branches are spelled out as QJsonValue to give the conditional one type.
QJsonValue userIdOrNull(const QString& userId) {
    return userId.isEmpty() ? QJsonValue(QJsonValue::Null) : QJsonValue(userId);
}

// A second save for the same person and day replaces the first.
backend::UpsertOptions attendanceUpsert() {
    // These three columns decide what counts as the same record, so each row sent must hold them
    // all, as attendanceRow ensures. Marking a member "late" after "present" on one day leaves one
    // row; marking the next day adds another.
    backend::UpsertOptions options;
    options.onConflict = QStringLiteral("school_id,staff_user_id,attendance_date");
    return options;
}

} // namespace

// Only a reference is kept, so the client must outlive the service and any task still running.
StaffHrService::StaffHrService(backend::BackendClient& client)
    : m_client(client) {}

QCoro::Task<QJsonArray> StaffHrService::staff() {
    const MySchool school = co_await MySchool::resolve(m_client);
    // Accounts with any other role are left out of the directory, and so out of the counters made
    // from this list.
    const QStringList roles{QStringLiteral("school_admin"), QStringLiteral("teacher"),
                            QStringLiteral("class_teacher")};
    co_return co_await school
        .select(
            QStringLiteral("school_users"),
            QStringLiteral(
                "id,full_name,role,created_at,staff_profiles(staff_code,job_title,department,"
                "employment_type,date_of_joining,contract_start,contract_end,status,phone,address,"
                "qualification,emergency_contact_name,emergency_contact_phone,notes)"))
        .in(QStringLiteral("role"), roles)
        .order(QStringLiteral("full_name"), false)
        .execute();
}

// Returns stored rows only. A member without a row that day is simply absent here, and
// shownAttendance turns that into "not_marked".
QCoro::Task<QJsonArray> StaffHrService::attendance(QDate date) {
    const MySchool school = co_await MySchool::resolve(m_client);
    // The day goes through the same dayValue that attendanceRow uses for saving, which keeps the
    // filter and the stored value in one form.
    co_return co_await school
        .select(QStringLiteral("staff_attendance"),
                QStringLiteral("id,staff_user_id,attendance_date,status,check_in,check_out,note"))
        .eq(QStringLiteral("attendance_date"), dayValue(date).toString())
        .execute();
}

QCoro::Task<void> StaffHrService::saveAttendance(QDate date, QString staffUserId, QString status) {
    const MySchool school = co_await MySchool::resolve(m_client);
    const QJsonObject row = attendanceRow(school.id(), date, staffUserId, status);
    const backend::UpsertOptions options = attendanceUpsert();
    co_await m_client.from(QStringLiteral("staff_attendance")).upsert(row, options).execute();
}

QCoro::Task<void> StaffHrService::saveAttendanceForAll(QDate date, QStringList staffUserIds,
                                                       QString status) {
    const MySchool school = co_await MySchool::resolve(m_client);
    // With nobody to mark, no request is sent. The school has been resolved by then, so a failure
    // there is still reported for an empty list.
    if (staffUserIds.isEmpty())
        co_return;
    // All rows are collected first because the promise of all or nothing rests on sending them in
    // a single upsert; a request for each member could stop halfway.
    QJsonArray rows;
    for (const QString& staffUserId : staffUserIds)
        rows.append(attendanceRow(school.id(), date, staffUserId, status));
    const backend::UpsertOptions options = attendanceUpsert();
    co_await m_client.from(QStringLiteral("staff_attendance")).upsert(rows, options).execute();
}

QJsonObject StaffHrService::attendanceRow(const QString& schoolId, QDate date,
                                          const QString& staffUserId, const QString& status) {
    // The row is sent whole each time, with the times and the note as null; only the status comes
    // from the caller. recorded_by is the user signed in at the time of saving, or null if there
    // is none.
    return {{QStringLiteral("school_id"), schoolId},
            {QStringLiteral("staff_user_id"), staffUserId},
            {QStringLiteral("attendance_date"), dayValue(date)},
            {QStringLiteral("status"), status},
            {QStringLiteral("check_in"), QJsonValue::Null},
            {QStringLiteral("check_out"), QJsonValue::Null},
            {QStringLiteral("note"), QJsonValue::Null},
            {QStringLiteral("recorded_by"), userIdOrNull(currentUserId(m_client))}};
}

QCoro::Task<QJsonArray> StaffHrService::leaveRecords() {
    const MySchool school = co_await MySchool::resolve(m_client);
    // The part after the exclamation mark names the foreign key to follow, so the embedded account
    // is the member on leave. It arrives under "school_users", where leaveStaffName looks for it.
    co_return co_await school
        .select(QStringLiteral("staff_leave"),
                QStringLiteral("id,staff_user_id,leave_type,start_date,end_date,reason,status,"
                               "admin_note,approved_by,created_at,"
                               "school_users!staff_leave_staff_user_id_fkey(full_name,role)"))
        .order(QStringLiteral("start_date"), false)
        .execute();
}

QCoro::Task<void> StaffHrService::createLeave(LeaveRequest request) {
    const MySchool school = co_await MySchool::resolve(m_client);
    // Equal dates pass as one day of leave: 2026-03-10 to 2026-03-10 is accepted, while an end of
    // 2026-03-09 is refused before anything is written.
    if (request.endDate < request.startDate)
        throw FormatError(QStringLiteral("Leave end date cannot be before the start date."));
    // A new record always starts as "pending"; LeaveRequest has no status, and a decision is made
    // later through updateLeaveStatus.
    const QJsonObject row{{QStringLiteral("school_id"), school.id()},
                          {QStringLiteral("staff_user_id"), request.staffUserId},
                          {QStringLiteral("leave_type"), request.leaveType},
                          {QStringLiteral("start_date"), dayValue(request.startDate)},
                          {QStringLiteral("end_date"), dayValue(request.endDate)},
                          {QStringLiteral("reason"), cleanText(request.reason)},
                          {QStringLiteral("status"), QStringLiteral("pending")}};
    co_await m_client.from(QStringLiteral("staff_leave")).insert(row).execute();
}

QCoro::Task<void> StaffHrService::updateLeaveStatus(LeaveDecision decision) {
    const MySchool school = co_await MySchool::resolve(m_client);
    // An approver is stored only together with "approved". Any other status writes null, so a
    // record that was approved and is then rejected or reopened does not keep its old approver.
    const bool approved = decision.status == QLatin1String("approved");
    const QJsonObject changes{
        {QStringLiteral("status"), decision.status},
        {QStringLiteral("admin_note"), cleanText(decision.note)},
        {QStringLiteral("approved_by"),
         approved ? userIdOrNull(currentUserId(m_client)) : QJsonValue(QJsonValue::Null)}};
    co_await school.update(QStringLiteral("staff_leave"), decision.recordId, changes);
}

// Deletes by record id whatever the status is, so approved leave can be removed as well as pending
// leave.
QCoro::Task<void> StaffHrService::deleteLeave(QString id) {
    const MySchool school = co_await MySchool::resolve(m_client);
    co_await school.remove(QStringLiteral("staff_leave"), id);
}

QCoro::Task<void> StaffHrService::saveProfile(StaffProfileForm form) {
    const MySchool school = co_await MySchool::resolve(m_client);
    // Only "inactive" is refused for the user's own account; they may still set themselves to
    // "on_leave".
    if (form.staffUserId == currentUserId(m_client) && form.status == QLatin1String("inactive"))
        throw FormatError(QStringLiteral("You cannot deactivate your own staff account."));
    // The dates are compared only when both are given, so a contract with an open start or end
    // passes. Equal dates pass too.
    if (form.contractStart && form.contractEnd && *form.contractEnd < *form.contractStart)
        throw FormatError(
            QStringLiteral("Contract end date cannot be before the contract start date."));
    // The whole form is written, not just what changed. A field left blank replaces the stored
    // value, so the form must be filled from the current profile before it is saved.
    const QJsonObject row{
        {QStringLiteral("staff_user_id"), form.staffUserId},
        {QStringLiteral("school_id"), school.id()},
        {QStringLiteral("staff_code"), cleanText(form.staffCode)},
        {QStringLiteral("job_title"), cleanText(form.jobTitle)},
        {QStringLiteral("department"), cleanText(form.department)},
        {QStringLiteral("employment_type"), form.employmentType},
        {QStringLiteral("date_of_joining"), dayValue(form.dateOfJoining)},
        {QStringLiteral("contract_start"), dayValue(form.contractStart)},
        {QStringLiteral("contract_end"), dayValue(form.contractEnd)},
        {QStringLiteral("status"), form.status},
        {QStringLiteral("phone"), cleanText(form.phone)},
        {QStringLiteral("address"), cleanText(form.address)},
        {QStringLiteral("qualification"), cleanText(form.qualification)},
        {QStringLiteral("emergency_contact_name"), cleanText(form.emergencyContactName)},
        {QStringLiteral("emergency_contact_phone"), cleanText(form.emergencyContactPhone)},
        {QStringLiteral("notes"), cleanText(form.notes)},
        {QStringLiteral("updated_at"), Clock::now().toString(Qt::ISODateWithMs)}};
    // Unlike attendance, no conflict columns are named here, so the backend's default decides
    // which stored profile the row replaces.
    co_await m_client.from(QStringLiteral("staff_profiles")).upsert(row).execute();
}

} // namespace velmora::app::staff
