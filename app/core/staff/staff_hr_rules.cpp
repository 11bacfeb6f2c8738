/*
 * Turns staff, attendance and leave rows into the texts, codes and counts that the staff HR page
 * shows. Profile values are read in one chain: profileOf finds the embedded profile, profileText
 * takes a column from it, and profileStatus and employmentType add their defaults. The directory
 * filter and the active counter both go through profileStatus, so they agree on who is active.
 * Comparisons use the codes; labels are for display only. Nothing is kept between calls, and the
 * current day is passed in by the caller.
 */
#include "app/core/staff/staff_hr_rules.h"

#include <QJsonValue>
#include <QStringList>

namespace velmora::app::staff::staff_hr {

namespace {

// A missing key, a null and a number all become an empty string, so callers need only one isEmpty
// test before they apply a default.
QString textOf(const QJsonValue& value) {
    return value.isString() ? value.toString() : QString();
}

bool isChoice(const QList<Choice>& choices, const QString& code) {
    for (const Choice& choice : choices) {
        if (choice.code == code)
            return true;
    }
    return false;
}

} // namespace

// Each pair is label first, then code, in the member order of Choice. Both are QString, so a
// swapped pair would still compile and the label would be treated as the code.
QList<Choice> employmentTypes() {
    return {{QStringLiteral("Full-time"), QStringLiteral("full_time")},
            {QStringLiteral("Part-time"), QStringLiteral("part_time")},
            {QStringLiteral("Contract"), QStringLiteral("contract")},
            {QStringLiteral("Volunteer"), QStringLiteral("volunteer")}};
}

QList<Choice> employmentStatuses() {
    return {{QStringLiteral("Active"), QStringLiteral("active")},
            {QStringLiteral("Inactive"), QStringLiteral("inactive")},
            {QStringLiteral("On leave"), QStringLiteral("on_leave")}};
}

// "all" is not an employment status; filteredStaff treats it as no status filter. The rest comes
// from employmentStatuses, so a status added there can also be filtered on.
QList<Choice> directoryFilters() {
    QList<Choice> filters{{QStringLiteral("All staff"), QStringLiteral("all")}};
    filters.append(employmentStatuses());
    return filters;
}

// shownAttendance checks stored values against this list, so a status that is stored but not
// listed here is shown as "not_marked".
QList<Choice> attendanceStatuses() {
    return {{QStringLiteral("Not marked"), QStringLiteral("not_marked")},
            {QStringLiteral("Present"), QStringLiteral("present")},
            {QStringLiteral("Late"), QStringLiteral("late")},
            {QStringLiteral("Absent"), QStringLiteral("absent")},
            {QStringLiteral("Leave"), QStringLiteral("leave")},
            {QStringLiteral("Excused"), QStringLiteral("excused")}};
}

QList<Choice> leaveTypes() {
    return {{QStringLiteral("Annual"), QStringLiteral("annual")},
            {QStringLiteral("Sick"), QStringLiteral("sick")},
            {QStringLiteral("Maternity"), QStringLiteral("maternity")},
            {QStringLiteral("Paternity"), QStringLiteral("paternity")},
            {QStringLiteral("Study"), QStringLiteral("study")},
            {QStringLiteral("Other"), QStringLiteral("other")}};
}

QJsonObject profileOf(const QJsonObject& staffRow) {
    const QJsonValue embedded = staffRow.value(QStringLiteral("staff_profiles"));
    if (embedded.isObject())
        return embedded.toObject();
    // Only the first element of a list is looked at: [{a}, {b}] gives {a}, while [null, {b}] gives
    // an empty profile.
    if (embedded.isArray() && !embedded.toArray().isEmpty() &&
        embedded.toArray().first().isObject())
        return embedded.toArray().first().toObject();
    // Lookups in an empty object yield no string, which is what makes the defaults below apply to
    // staff without a profile.
    return {};
}

QString profileText(const QJsonObject& staffRow, const QString& column) {
    return textOf(profileOf(staffRow).value(column));
}

// Someone with no profile row counts as active, both in the counters and under the "active"
// filter.
QString profileStatus(const QJsonObject& staffRow) {
    const QString status = profileText(staffRow, QStringLiteral("status"));
    return status.isEmpty() ? QStringLiteral("active") : status;
}

QString employmentType(const QJsonObject& staffRow) {
    const QString type = profileText(staffRow, QStringLiteral("employment_type"));
    return type.isEmpty() ? QStringLiteral("full_time") : type;
}

QString displayName(const QJsonObject& staffRow) {
    const QString name = textOf(staffRow.value(QStringLiteral("full_name")));
    return name.isEmpty() ? QStringLiteral("Staff member") : name;
}

QString statusLabel(const QString& code) {
    // The copy is needed because replace works in place and the code is const.
    QStringList parts =
        QString(code).replace(QLatin1Char('_'), QLatin1Char(' ')).split(QLatin1Char(' '));
    for (QString& part : parts) {
        // A doubled or leading underscore gives an empty part, which has no first character to
        // change. Only the first letter is touched; the rest of the word keeps its case.
        if (!part.isEmpty())
            part[0] = part[0].toUpper();
    }
    return parts.join(QLatin1Char(' '));
}

// The listed label wins because the general rule reads differently: "full_time" is "Full-time" in
// the list but would be "Full Time" from statusLabel. A code outside the list still gets a
// readable text that way.
QString employmentLabel(const QString& value) {
    for (const Choice& type : employmentTypes()) {
        if (type.code == value)
            return type.label;
    }
    return statusLabel(value);
}

QString roleLabel(const QString& role) {
    return statusLabel(role.isEmpty() ? QStringLiteral("staff") : role);
}

// Trimming comes first so that a leading space is not taken as the letter: " anna" gives "A", and
// a blank name gives "S".
QString avatarLetter(const QString& name) {
    const QString trimmed = name.trimmed();
    return trimmed.isEmpty() ? QStringLiteral("S") : trimmed.left(1).toUpper();
}

bool leaveIsCurrent(const QJsonObject& leaveRow, const QDate& today) {
    const QDate start =
        QDate::fromString(textOf(leaveRow.value(QStringLiteral("start_date"))), Qt::ISODate);
    const QDate end =
        QDate::fromString(textOf(leaveRow.value(QStringLiteral("end_date"))), Qt::ISODate);
    // An invalid QDate sorts before valid ones, so without the validity tests an unreadable start
    // would pass start <= today. Leave from 2026-03-10 to 2026-03-12 is current on the 10th, 11th
    // and 12th, but not on the 13th.
    return start.isValid() && end.isValid() && start <= today && today <= end;
}

Counters countersOf(const QJsonArray& staff, const QJsonArray& leave, const QDate& today) {
    Counters counters;
    counters.total = static_cast<int>(staff.size());
    for (const QJsonValue& row : staff) {
        if (profileStatus(row.toObject()) == QLatin1String("active"))
            ++counters.active;
    }
    // Both leave counters come from the leave register, not from the profiles: a profile status of
    // "on_leave" does not raise onLeaveNow, and approved leave does not lower the active count.
    for (const QJsonValue& value : leave) {
        const QJsonObject row = value.toObject();
        const QString status = textOf(row.value(QStringLiteral("status")));
        if (status == QLatin1String("approved") && leaveIsCurrent(row, today))
            ++counters.onLeaveNow;
        if (status == QLatin1String("pending"))
            ++counters.pendingLeave;
    }
    return counters;
}

QList<QJsonObject> filteredStaff(const QJsonArray& staff, const QString& search,
                                 const QString& statusFilter) {
    const QString query = search.trimmed().toLower();
    // An empty filter and "all" both let any status through, while a blank search matches each
    // row. The two tests are joined with "and", so a row must pass both.
    const bool anyStatus = statusFilter.isEmpty() || statusFilter == QLatin1String("all");
    QList<QJsonObject> shown;
    for (const QJsonValue& value : staff) {
        const QJsonObject row = value.toObject();
        // The query is already trimmed and in lower case, so " MA " finds "Emma" in a name and
        // "Math teacher" in a job title. A missing text is empty and never contains a non-empty
        // query.
        const bool matches =
            query.isEmpty() ||
            textOf(row.value(QStringLiteral("full_name"))).toLower().contains(query) ||
            profileText(row, QStringLiteral("staff_code")).toLower().contains(query) ||
            profileText(row, QStringLiteral("job_title")).toLower().contains(query);
        if (matches && (anyStatus || profileStatus(row) == statusFilter))
            shown.append(row);
    }
    return shown;
}

// The first row with this member's id decides the result; later rows for the same member are not
// read.
QString shownAttendance(const QJsonArray& attendance, const QString& staffUserId) {
    for (const QJsonValue& value : attendance) {
        const QJsonObject row = value.toObject();
        // Going through QVariant lets an id stored as a number match too: 12 reads as "12", where
        // textOf would give an empty string.
        if (row.value(QStringLiteral("staff_user_id")).toVariant().toString() != staffUserId)
            continue;
        const QString status = textOf(row.value(QStringLiteral("status")));
        return isChoice(attendanceStatuses(), status) ? status : QStringLiteral("not_marked");
    }
    return QStringLiteral("not_marked");
}

// Counts rows only, so staff members without a row for the day are in no count, not even when
// "not_marked" is asked for.
int attendanceCount(const QJsonArray& attendance, const QString& status) {
    int count = 0;
    for (const QJsonValue& row : attendance) {
        if (textOf(row.toObject().value(QStringLiteral("status"))) == status)
            ++count;
    }
    return count;
}

QString leaveStaffName(const QJsonObject& leaveRow) {
    const QJsonValue account = leaveRow.value(QStringLiteral("school_users"));
    // The account is read only as an embedded object; a null or a list falls through to the
    // default name.
    const QString name = account.isObject()
                             ? textOf(account.toObject().value(QStringLiteral("full_name")))
                             : QString();
    return name.isEmpty() ? QStringLiteral("Staff member") : name;
}

QString leavePeriod(const QJsonObject& leaveRow) {
    const QString type = textOf(leaveRow.value(QStringLiteral("leave_type")));
    // The dates are shown as stored, without parsing, so a missing one leaves its side of the
    // arrow empty. A missing type reads "Leave".
    return statusLabel(type.isEmpty() ? QStringLiteral("leave") : type) + QStringLiteral(" · ") +
           textOf(leaveRow.value(QStringLiteral("start_date"))) + QStringLiteral(" → ") +
           textOf(leaveRow.value(QStringLiteral("end_date")));
}

QString leaveStatus(const QJsonObject& leaveRow) {
    const QString status = textOf(leaveRow.value(QStringLiteral("status")));
    return status.isEmpty() ? QStringLiteral("pending") : status;
}

} // namespace velmora::app::staff::staff_hr
