#pragma once

#include <QJsonArray>
#include <QJsonObject>
#include <QJsonValue>
#include <QString>
#include <QStringList>
#include <optional>

// The figures of the analytics page, computed from the rows the analytics service reads. Nothing
// is rounded: averages and the attendance rate are full-precision reals.
namespace velmora::app::results::analytics_figures {

// The rows one snapshot is made of, as the backend sent them.
struct SnapshotRows {
    std::optional<QString> classId; // none: every class
    QJsonArray enrolments;          // the year's (and class's) enrolments with `students`
    QJsonArray termPeriods;         // the term's periods with `subjects`
    QJsonArray termResults;         // approved result records of the term's periods
    QJsonArray yearTerms;           // the year's terms, latest start first
    QJsonArray yearPeriods;         // periods of the year's terms: id, term_id, class_id
    QJsonArray yearResults;         // approved result records of those periods
    QJsonArray attendance;          // the term's attendance records of the enrolled learners
    QJsonArray assignments;         // the year's (and class's) teaching assignments
    int activeClasses = 0;          // the school's active classes; not used when a class is given
};

// The snapshot: students, teachers, classes, approved_results, average, attendance_rate,
// recorded_days, subject_performance, grade_distribution, learners (the first ten), trend,
// enrolments and complete_learners.
QJsonObject snapshot(const SnapshotRows& rows);

// The band of a grade: its first digit from 1 to 9 wherever it stands ("B2" is 2, "10" is 1),
// else the trimmed grade itself ("0", "A"), or "N/A" when it is blank or missing.
QString gradeBand(const QJsonValue& grade);

// The learner ids of enrolment rows: every row's text `student_id`, in row order, so a learner
// enrolled twice is there twice.
QStringList learnerIds(const QJsonArray& enrolments);

} // namespace velmora::app::results::analytics_figures
