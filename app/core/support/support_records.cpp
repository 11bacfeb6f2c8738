/*
 * Turns raw ticket and message JSON into the texts shown for support requests, and builds the
 * diagnostics sent along with one. The functions keep no state beyond constant lists of codes and
 * labels. Missing fields are met with fallbacks, and the default status, priority and category are
 * codes from those lists, so their results can go straight into labelOf.
 */
#include "app/core/support/support_records.h"

#include "app/core/common/row_values.h"

#include <QJsonArray>
#include <QLocale>

namespace velmora::app::support {

namespace {

const QString bullet = QStringLiteral(" • ");

// A missing, null or non-object embed becomes an empty object, so callers need only test the
// result for emptiness. An embedded list is not unwrapped.
QString nameIn(const QJsonObject& row, const QString& embed, const QString& column) {
    return textOf(row.value(embed).toObject().value(column));
}

} // namespace

const QList<CodeLabel>& statuses() {
    // The list is built on the first call and lives until the program ends, so the returned
    // reference can be kept. The other two lists work the same way.
    static const QList<CodeLabel> list{
        {QStringLiteral("open"), QStringLiteral("Open")},
        {QStringLiteral("in_progress"), QStringLiteral("In progress")},
        {QStringLiteral("waiting_on_school"), QStringLiteral("Waiting on school")},
        {QStringLiteral("resolved"), QStringLiteral("Resolved")},
        {QStringLiteral("closed"), QStringLiteral("Closed")},
    };
    return list;
}

const QList<CodeLabel>& priorities() {
    static const QList<CodeLabel> list{
        {QStringLiteral("normal"), QStringLiteral("Normal")},
        {QStringLiteral("urgent"), QStringLiteral("Urgent")},
    };
    return list;
}

const QList<CodeLabel>& categories() {
    static const QList<CodeLabel> list{
        {QStringLiteral("login"), QStringLiteral("Login")},
        {QStringLiteral("admissions"), QStringLiteral("Admissions")},
        {QStringLiteral("students"), QStringLiteral("Students")},
        {QStringLiteral("teachers"), QStringLiteral("Teachers")},
        {QStringLiteral("assessments"), QStringLiteral("Assessments")},
        {QStringLiteral("marks"), QStringLiteral("Marks")},
        {QStringLiteral("results"), QStringLiteral("Results")},
        {QStringLiteral("attendance"), QStringLiteral("Attendance")},
        {QStringLiteral("reports"), QStringLiteral("Reports")},
        {QStringLiteral("fees"), QStringLiteral("Fees")},
        {QStringLiteral("payroll"), QStringLiteral("Payroll")},
        {QStringLiteral("library"), QStringLiteral("Library")},
        {QStringLiteral("portal"), QStringLiteral("Parent portal")},
        {QStringLiteral("other"), QStringLiteral("Other")},
    };
    return list;
}

QString labelOf(const QList<CodeLabel>& codes, const QString& code) {
    for (const CodeLabel& entry : codes) {
        if (entry.code == code)
            return entry.label;
    }
    // An unknown code is shown as it is, so a value missing from the list still gives readable
    // text instead of a blank.
    return code;
}

QString statusOf(const QJsonObject& ticket) {
    const QString status = textOf(ticket.value(QStringLiteral("status")));
    // Only an empty status gets the default; a status outside the list is passed on unchanged.
    return status.isEmpty() ? QStringLiteral("open") : status;
}

QString priorityOf(const QJsonObject& ticket) {
    const QString priority = textOf(ticket.value(QStringLiteral("priority")));
    return priority.isEmpty() ? QStringLiteral("normal") : priority;
}

QString categoryOf(const QJsonObject& ticket) {
    const QString category = textOf(ticket.value(QStringLiteral("category")));
    return category.isEmpty() ? QStringLiteral("other") : category;
}

// Works from the code itself and not from the labels, so "waiting_on_school" becomes "waiting on
// school" in lower case, where labelOf gives "Waiting on school". The copy is needed because
// replace changes the string in place.
QString statusText(const QString& status) {
    return status.isEmpty() ? QStringLiteral("open") : QString(status).replace(u'_', u' ');
}

QString ticketTitle(const QJsonObject& ticket) {
    return joinPresent({textOf(ticket.value(QStringLiteral("ticket_number"))),
                        textOf(ticket.value(QStringLiteral("subject")))},
                       bullet);
}

QString sheetTitle(const QJsonObject& ticket) {
    const QString number = textOf(ticket.value(QStringLiteral("ticket_number")));
    return number.isEmpty() ? QStringLiteral("Support") : number;
}

// The name from the embedded school row wins, the snapshot stored on the ticket comes next and a
// plain word is the last resort.
QString schoolOf(const QJsonObject& ticket) {
    QString school = nameIn(ticket, QStringLiteral("schools"), QStringLiteral("name"));
    if (school.isEmpty())
        school = textOf(ticket.value(QStringLiteral("school_name_snapshot")));
    return school.isEmpty() ? QStringLiteral("School") : school;
}

// Follows the same order as schoolOf, except that the snapshot is consulted only on request. With
// no embedded school or creator and the snapshot "Hill", the result is "Hill • User" with
// useSnapshot and "School • User" without it.
QString ticketOrigin(const QJsonObject& ticket, bool useSnapshot) {
    QString school = nameIn(ticket, QStringLiteral("schools"), QStringLiteral("name"));
    if (school.isEmpty() && useSnapshot)
        school = textOf(ticket.value(QStringLiteral("school_name_snapshot")));
    if (school.isEmpty())
        school = QStringLiteral("School");
    QString raiser = nameIn(ticket, QStringLiteral("creator"), QStringLiteral("full_name"));
    if (raiser.isEmpty())
        raiser = QStringLiteral("User");
    return school + bullet + raiser;
}

bool isInternalNote(const QJsonObject& message) {
    // Only a JSON true counts. The text "true", the number 1 and a missing field all compare
    // unequal.
    return message.value(QStringLiteral("internal_note")) == QJsonValue(true);
}

bool isFromSupport(const QJsonObject& message) {
    return textOf(message.value(QStringLiteral("sender_role"))) == QLatin1String("platform_admin");
}

QString messageTitle(const QJsonObject& message) {
    // This test comes first so that an internal note is titled as such even when its sender's name
    // is known.
    if (isInternalNote(message))
        return QStringLiteral("Internal note");
    const QString sender = nameIn(message, QStringLiteral("sender"), QStringLiteral("full_name"));
    if (!sender.isEmpty())
        return sender;
    // The role matters only when no name is available.
    return isFromSupport(message) ? QStringLiteral("Velmora Support")
                                  : QStringLiteral("School user");
}

QString timeText(const QJsonValue& value) {
    // A value that is not a string reads as empty text, fails to parse and so ends in an empty
    // result. A time with "Z" or an offset is shifted to the device's zone below, while one
    // without either is already read as local time.
    const QDateTime instant = QDateTime::fromString(value.toString(), Qt::ISODateWithMs);
    if (!instant.isValid())
        return {};
    // Under an English locale in a zone at UTC, "2024-03-05T14:07:00Z" becomes "5 Mar 2024, 2:07
    // PM".
    return QLocale().toString(instant.toLocalTime(), QStringLiteral("d MMM yyyy, h:mm AP"));
}

std::optional<QJsonObject> createdTicket(const QJsonValue& answer) {
    // The answer may be the row itself or a list holding it. For an empty list at(0) gives an
    // undefined value, which the object test below rejects, so no size check is needed.
    const QJsonValue row = answer.isArray() ? answer.toArray().at(0) : answer;
    if (!row.isObject())
        return std::nullopt;
    return row.toObject();
}

// The time is passed in, so the result depends on the arguments alone. It is written in UTC, which
// makes submissions from different time zones comparable. Without an email the key stays present
// with an explicit null.
QJsonObject diagnostics(const QString& route, const QString& role, const QString& schoolName,
                        const std::optional<QString>& signedInEmail, const QDateTime& now) {
    return {
        {QStringLiteral("route"), route},
        {QStringLiteral("role"), role},
        {QStringLiteral("school_name"), schoolName},
        {QStringLiteral("signed_in_email"),
         signedInEmail ? QJsonValue(*signedInEmail) : QJsonValue(QJsonValue::Null)},
        {QStringLiteral("submitted_at"), now.toUTC().toString(Qt::ISODateWithMs)},
        {QStringLiteral("app"), QStringLiteral("Velmora")},
    };
}

} // namespace velmora::app::support
