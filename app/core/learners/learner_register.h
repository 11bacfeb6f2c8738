#pragma once

#include <QHash>
#include <QJsonArray>
#include <QJsonObject>
#include <QList>
#include <QString>
#include <optional>

namespace velmora::app::learners {

// The academic year a list shows after a load: the one chosen before while it still exists, else
// the current year, else the first of the list (latest name first); none without years.
QString chooseYear(const QJsonArray& years, const QString& selected);
// The `name` of the row with this id in rows, or none.
std::optional<QString> nameOfRow(const QJsonArray& rows, const QString& id);

// The learner register's loaded lists and filters, and what it shows of them: the filtered
// learners, the counts and each learner's class in the selected year. Pure: no requests. What a
// search looks in, which class each learner is in and the counts (which no filter changes) are
// found once, as the lists arrive, so that a key typed into the search costs a pass over those
// texts and nothing more.
class LearnerRegister {
public:
    QJsonArray years;
    QJsonArray classes; // active classes only
    QString selectedYear;
    QString searchText;
    QString classFilter;                          // empty: every class
    QString statusFilter = QStringLiteral("all"); // "all", "active", "inactive"

    // A missing status counts as "active".
    static QString statusOf(const QJsonObject& learner);

    // The learners as the backend orders them: full name Z to A, unnamed last.
    void setLearners(const QJsonArray& learners);
    const QJsonArray& learners() const { return m_learners; }
    // The enrolments read for year.
    void setEnrolments(const QJsonArray& enrolments, const QString& year);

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

private:
    // A learner as the search and the filters read it.
    struct Searched {
        QString id;
        QString name;   // lower case
        QString code;   // lower case
        QString status; // lower case
    };

    bool enrolmentsHeld() const { return m_enrolmentsYear == selectedYear; }

    // Counts the learners that have an enrolment of the year the enrolments were read for.
    void countAssigned();

    QJsonArray m_learners;
    QList<QJsonObject> m_rows;  // the learners as objects, in the same order
    QList<Searched> m_searched; // one per learner, in the same order
    int m_activeCount = 0;
    int m_assignedCount = 0;
    QJsonArray m_enrolments;
    QString m_enrolmentsYear;                  // the year the enrolments were read for
    QHash<QString, QJsonObject> m_enrolmentOf; // each learner's first enrolment of that year
};

} // namespace velmora::app::learners
