// The page as it was before its list drew only the rows in sight, for tools/bench-lists to
// measure beside the page of today. Not built into the application.
#pragma once

#include <QJsonArray>
#include <QJsonObject>
#include <QList>
#include <QString>
#include <optional>

namespace velmora::app::before {

// The academic year a list shows after a load: the one chosen before while it still exists, else
// the current year, else the first of the list (latest name first); none without years.
QString chooseYear(const QJsonArray& years, const QString& selected);
// The `name` of the row with this id in rows, or none.
std::optional<QString> nameOfRow(const QJsonArray& rows, const QString& id);

// The learner register's loaded lists and filters, and what it shows of them: the filtered
// learners, the counts and each learner's class in the selected year. Pure: no requests.
struct LearnerRegister {
    QJsonArray years;
    QJsonArray classes;  // active classes only
    QJsonArray learners; // backend order: full name Z to A, unnamed last
    QJsonArray enrolments;
    QString enrolmentsYear; // the year the enrolments were read for
    QString selectedYear;
    QString searchText;
    QString classFilter;                          // empty: every class
    QString statusFilter = QStringLiteral("all"); // "all", "active", "inactive"

    // A missing status counts as "active".
    static QString statusOf(const QJsonObject& learner);

    // The enrolments of the selected year; none while those of another year are still held.
    QJsonArray currentEnrolments() const;
    std::optional<QJsonObject> enrolmentFor(const QString& learnerId) const;
    QList<QJsonObject> visibleStudents() const;
    int activeCount() const;
    int enrolledCount() const;
    int unassignedCount() const;
    bool filtersInUse() const;
    QString className(const QString& classId) const;
    QString yearName(const QString& yearId) const;
};

} // namespace velmora::app::before
