/*
 * Turns roles, counts and JSON rows into the flags, numbers and texts of the staff dashboard. The
 * functions keep no state and ask no server, so the same input gives the same result and they can
 * be called in any order. The dashboard service passes its counts to setupStatus for
 * administrators and its assignment rows to distinctCount for teachers.
 */
#include "app/core/dashboard/dashboard_rules.h"

#include "app/core/common/row_values.h"
#include "app/core/routing/staff_roles.h"

#include <QSet>
#include <QStringList>

namespace velmora::app::dashboard::dashboard_rules {

bool isAdmin(const QString& role) {
    return staff_roles::isSchoolAdmin(role) || staff_roles::isPlatformAdmin(role);
}

bool isTeacher(const QString& role) {
    return staff_roles::isTeacher(role);
}

// The service fills SetupFacts by position, so reordering its fields would move counts to the
// wrong checks. A count that could not be read arrives as 0 and leaves its check false. Two dated
// terms fail "terms"; three pass.
QVariantMap setupStatus(const SetupFacts& facts) {
    return {
        {QStringLiteral("year"), facts.yearFound},
        {QStringLiteral("terms"), facts.datedTerms >= 3},
        {QStringLiteral("classes"), facts.classes > 0},
        {QStringLiteral("subjects"), facts.subjects > 0},
        {QStringLiteral("teachers"), facts.teachers > 0},
        {QStringLiteral("students"), facts.students > 0},
        {QStringLiteral("assignments"), facts.assignments > 0},
        {QStringLiteral("assessments"), facts.periods > 0},
    };
}

// Rows holding "a", "b", "a" and an empty value give 2: the set drops the repeat, and the empty
// value is skipped before it can count.
int distinctCount(const QJsonArray& rows, const QString& key) {
    QSet<QString> values;
    for (const QJsonValue& row : rows) {
        const QString value = textOf(row.toObject().value(key));
        if (!value.isEmpty())
            values.insert(value);
    }
    return int(values.size());
}

QString assignmentsSubtitle(qsizetype count) {
    if (count == 0)
        return QStringLiteral("No classes or subjects have been assigned yet.");
    return QString::number(count) +
           (count == 1 ? QStringLiteral(" assignment") : QStringLiteral(" assignments"));
}

QString assignmentClass(const QJsonObject& assignment) {
    const QString name =
        textOf(rowOf(assignment, QStringLiteral("classes")).value(QStringLiteral("name")));
    return name.isEmpty() ? QStringLiteral("Class") : name;
}

QString assignmentDetail(const QJsonObject& assignment) {
    QString subject =
        textOf(rowOf(assignment, QStringLiteral("subjects")).value(QStringLiteral("name")));
    if (subject.isEmpty())
        subject = QStringLiteral("Subject");
    return subject + QStringLiteral(" · ") +
           textOf(
               rowOf(assignment, QStringLiteral("academic_years")).value(QStringLiteral("name")));
}

QString schoolField(const QJsonObject& school, const QString& key) {
    return textOf(school.value(key)).trimmed();
}

// Fields are trimmed before the test, so a region of spaces adds no stray separator: "North" with
// a blank region gives just "North".
QString districtLine(const QJsonObject& school) {
    QStringList parts;
    for (const QString& key : {QStringLiteral("district"), QStringLiteral("region")}) {
        const QString value = schoolField(school, key);
        if (!value.isEmpty())
            parts.append(value);
    }
    return parts.join(QStringLiteral(" · "));
}

} // namespace velmora::app::dashboard::dashboard_rules
