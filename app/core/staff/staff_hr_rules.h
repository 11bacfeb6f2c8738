#pragma once

#include <QDate>
#include <QJsonArray>
#include <QJsonObject>
#include <QList>
#include <QString>

// How the staff HR page reads its rows: labels, counters, the directory filters and the day's
// attendance. Pure functions of backend rows, shared by the page's three tabs.
namespace velmora::app::staff::staff_hr {

// A value the user chooses and the label a drop-down shows for it.
struct Choice {
    QString label;
    QString code;
};

QList<Choice> employmentTypes();
QList<Choice> employmentStatuses();
QList<Choice> directoryFilters();   // "All staff" first
QList<Choice> attendanceStatuses(); // "Not marked" first; it is never stored
QList<Choice> leaveTypes();

// The staff row's embedded HR profile: a map, the first map of a list, else empty.
QJsonObject profileOf(const QJsonObject& staffRow);
// The profile's status, "active" when there is none.
QString profileStatus(const QJsonObject& staffRow);
// The profile's employment type, "full_time" when there is none.
QString employmentType(const QJsonObject& staffRow);
// A profile text, empty when missing.
QString profileText(const QJsonObject& staffRow, const QString& column);

QString displayName(const QJsonObject& staffRow);
// "on_leave" reads "On Leave".
QString statusLabel(const QString& code);
QString employmentLabel(const QString& value);
QString roleLabel(const QString& role);
// The letter of a staff member's round avatar.
QString avatarLetter(const QString& name);
// Approved leave that covers today (both ends count); unreadable dates never do.
bool leaveIsCurrent(const QJsonObject& leaveRow, const QDate& today);

struct Counters {
    int total = 0;
    int active = 0;
    int onLeaveNow = 0;
    int pendingLeave = 0;
};
Counters countersOf(const QJsonArray& staff, const QJsonArray& leave, const QDate& today);

// The staff rows that pass the search text (name, staff code or job title) and the status filter,
// in the list's order.
QList<QJsonObject> filteredStaff(const QJsonArray& staff, const QString& search,
                                 const QString& statusFilter);

// The staff member's status for the day as the drop-down shows it; "not_marked" when the day has
// no row for them or the stored status is not one of the choices.
QString shownAttendance(const QJsonArray& attendance, const QString& staffUserId);
// How many rows of the day hold exactly this status.
int attendanceCount(const QJsonArray& attendance, const QString& status);

// The staff member a leave record is for, "Staff member" when the account is missing.
QString leaveStaffName(const QJsonObject& leaveRow);
// "Annual · 2026-03-10 → 2026-03-12".
QString leavePeriod(const QJsonObject& leaveRow);
QString leaveStatus(const QJsonObject& leaveRow);

} // namespace velmora::app::staff::staff_hr
