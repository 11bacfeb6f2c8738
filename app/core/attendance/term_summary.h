#pragma once

#include <QDate>
#include <QJsonArray>
#include <QList>
#include <QString>

// A class's term attendance, computed from its daily register: per enrolled learner the days
// attended (present or late), the days absent, and the days the class recorded at all.
namespace velmora::app::attendance {

struct LearnerTerm {
    QString studentId;
    QString name;        // empty when the learner has none
    QString studentCode; // empty when the learner has none
    int attendedDays = 0;
    int absentDays = 0;
    int recordedDays = 0; // the same for every learner of the class
    double rate = 0;      // attended out of recorded days, as a percentage; 0 without any day
};

// One line per enrolment row (`student_id` with the embedded `students`), sorted by the name
// without regard to case. dayRows are the class's daily rows (`student_id`, `attendance_date`,
// `status`) of the term's class, year and term; rows dated outside [termStart, termEnd] count for
// nothing. Every other date of a row counts once as a recorded day, whoever was marked on it;
// a learner's attended and absent days count each date once, so they never exceed it.
QList<LearnerTerm> termSummary(const QJsonArray& enrolments, const QJsonArray& dayRows,
                               const QDate& termStart, const QDate& termEnd);

// The rate as the summary table writes it: one decimal and "%" ("66.7%").
QString rateText(double rate);

} // namespace velmora::app::attendance
