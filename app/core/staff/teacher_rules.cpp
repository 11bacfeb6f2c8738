/*
 * Works out what the teachers page and its assignment grid show: invitation states, subject lists,
 * badges, and the order of classes and subjects. The assignment count, the subject names and the
 * saved keys all pick a teacher's rows through rowsOf, so they agree on whose rows they are. A
 * grid cell is identified by the key from assignmentKey, and savedKeys returns the cells already
 * held in a year in that same form. The current time is passed in, so a result depends only on the
 * arguments.
 */
#include "app/core/staff/teacher_rules.h"

#include "app/core/school/school_rows.h"

#include <QStringList>
#include <algorithm>

namespace velmora::app::staff::teacher_rules {

namespace {

// A missing, empty or unreadable text gives an invalid QDateTime, so callers must test isValid
// before using the result.
QDateTime parsedInstant(const QJsonObject& row, const QString& key) {
    const QString text = row.value(key).toString();
    if (text.isEmpty())
        return {};
    return QDateTime::fromString(text, Qt::ISODateWithMs);
}

QList<QJsonObject> rowsOf(const QString& teacherId, const QJsonArray& assignments) {
    QList<QJsonObject> rows;
    for (const QJsonValue& value : assignments) {
        const QJsonObject row = value.toObject();
        if (school::school_rows::text(row, QStringLiteral("teacher_user_id")) == teacherId)
            rows.append(row);
    }
    return rows;
}

} // namespace

// The order of the tests decides between states that hold together: an accepted invitation stays
// Accepted after its expiry date, and an expired one whose email failed shows as Expired.
InvitationState invitationState(const QJsonObject& invitation, const QDateTime& now) {
    if (!invitation.value(QStringLiteral("accepted_at")).toString().isEmpty())
        return InvitationState::Accepted;
    const QDateTime expires = parsedInstant(invitation, QStringLiteral("expires_at"));
    // An invitation that expires exactly now is not yet expired, and one without a readable date
    // never expires.
    if (expires.isValid() && expires < now)
        return InvitationState::Expired;
    const QJsonValue sent = invitation.value(QStringLiteral("email_sent"));
    // The type test matters because toBool also gives false for a missing or null value, which
    // would report a failed email where nothing is known.
    if (sent.isBool() && !sent.toBool())
        return InvitationState::EmailFailed;
    return InvitationState::Pending;
}

QString expiresLine(const QJsonObject& invitation) {
    const QDateTime expires = parsedInstant(invitation, QStringLiteral("expires_at"));
    if (!expires.isValid())
        return {};
    // The date is not converted to local time: "2026-03-05T23:30:00.000Z" reads 05/03/2026 even
    // where it is already the 6th.
    return QStringLiteral("Expires ") + expires.date().toString(QStringLiteral("dd/MM/yyyy"));
}

// Counts rows, not subjects: one subject taught in two classes counts twice here but appears once
// in subjectNames.
int assignmentCount(const QString& teacherId, const QJsonArray& assignments) {
    return static_cast<int>(rowsOf(teacherId, assignments).size());
}

QString subjectNames(const QString& teacherId, const QJsonArray& assignments) {
    QStringList names;
    for (const QJsonObject& row : rowsOf(teacherId, assignments)) {
        const QJsonValue name =
            row.value(QStringLiteral("subjects")).toObject().value(QStringLiteral("name"));
        if (name.isString() && !names.contains(name.toString()))
            names.append(name.toString());
    }
    if (names.isEmpty())
        return QStringLiteral("No teaching assignments");
    // The sort compares character codes, so capitals come before small letters: "Music" stands
    // before "art".
    std::sort(names.begin(), names.end());
    return names.join(QStringLiteral(" • "));
}

QString assignmentBadge(int count) {
    return QString::number(count) +
           (count == 1 ? QStringLiteral(" assignment") : QStringLiteral(" assignments"));
}

// Keeps the role in lower case, unlike the function of the same name in staff_hr, which
// capitalises each word.
QString roleLabel(const QJsonObject& row) {
    QString role = row.value(QStringLiteral("role")).toString();
    if (role.isEmpty())
        role = QStringLiteral("teacher");
    return role.replace(QLatin1Char('_'), QLatin1Char(' '));
}

// The separator keeps different pairs apart: "12" with "3" gives "12::3" and "1" with "23" gives
// "1::23", where plain joining would make both "123".
QString assignmentKey(const QString& classId, const QString& subjectId) {
    return classId + QStringLiteral("::") + subjectId;
}

QList<QJsonObject> gridClasses(const QJsonArray& classes) {
    QList<QJsonObject> rows;
    for (const QJsonValue& value : classes)
        rows.append(value.toObject());
    const auto level = [](const QJsonObject& row) {
        const QJsonValue value = row.value(QStringLiteral("level"));
        // A level that is missing or stored as text counts as 999, which puts the class after
        // those with smaller numbers.
        return value.isDouble() ? value.toDouble() : 999.0;
    };
    // Classes equal in level and name keep the order they came in. Names compare as text, so
    // within one level "10A" stands before "9A".
    std::stable_sort(rows.begin(), rows.end(), [&](const QJsonObject& a, const QJsonObject& b) {
        if (level(a) != level(b))
            return level(a) < level(b);
        return a.value(QStringLiteral("name")).toString() <
               b.value(QStringLiteral("name")).toString();
    });
    return rows;
}

QList<QJsonObject> gridSubjects(const QJsonArray& subjects) {
    QList<QJsonObject> rows;
    for (const QJsonValue& value : subjects)
        rows.append(value.toObject());
    std::stable_sort(rows.begin(), rows.end(), [](const QJsonObject& a, const QJsonObject& b) {
        return a.value(QStringLiteral("name")).toString() <
               b.value(QStringLiteral("name")).toString();
    });
    return rows;
}

QList<QString> savedKeys(const QJsonArray& assignments, const QString& teacherId,
                         const QString& yearId) {
    QList<QString> keys;
    // Without a chosen year there is nothing to match, so no cell counts as saved.
    if (yearId.isEmpty())
        return keys;
    for (const QJsonObject& row : rowsOf(teacherId, assignments)) {
        const QString classId = school::school_rows::text(row, QStringLiteral("class_id"));
        const QString subjectId = school::school_rows::text(row, QStringLiteral("subject_id"));
        const QString key = assignmentKey(classId, subjectId);
        // A row without a class or subject id would give a key that fits no cell. Repeated rows
        // give one key, so this list can be shorter than the teacher's rows for the year.
        if (school::school_rows::text(row, QStringLiteral("academic_year_id")) == yearId &&
            !classId.isEmpty() && !subjectId.isEmpty() && !keys.contains(key))
            keys.append(key);
    }
    return keys;
}

QString savedReport(int count) {
    return QString::number(count) + QStringLiteral(" teaching assignment") +
           (count == 1 ? QString() : QStringLiteral("s")) + QStringLiteral(" saved successfully.");
}

} // namespace velmora::app::staff::teacher_rules
