/*
 * Turns a class's daily register into one attendance line per enrolment. One pass over the day
 * rows gathers the distinct dates inside the term and each learner's status per date, and a second
 * tallies those statuses per learner. The last pass walks the enrolments, picks up each tally by
 * student id, sets it against the class-wide number of dates, and leaves the lines to be sorted by
 * name.
 */
#include "app/core/attendance/term_summary.h"

#include "app/core/common/row_values.h"

#include <QHash>
#include <QJsonObject>
#include <QSet>
#include <algorithm>

namespace velmora::app::attendance {

namespace {

struct Counts {
    int attended = 0;
    int absent = 0;
};

} // namespace

QList<LearnerTerm> termSummary(const QJsonArray& enrolments, const QJsonArray& dayRows,
                               const QDate& termStart, const QDate& termEnd) {
    QSet<QString> recordedDates;
    // A learner's status of each date: a date saved twice counts once, as it was saved last.
    QHash<QString, QHash<QString, QString>> statusByLearner;
    for (const QJsonValue& value : dayRows) {
        const QJsonObject row = value.toObject();
        const QString dayText = textOf(row.value(QStringLiteral("attendance_date")));
        const QDate day = QDate::fromString(dayText, Qt::ISODate);
        if (!day.isValid() || day < termStart || day > termEnd)
            continue;
        // Counted before the learner is looked at, so a row without a student id still makes its
        // date a recorded day.
        recordedDates.insert(dayText);
        const QString learner = textOf(row.value(QStringLiteral("student_id")));
        if (!learner.isEmpty())
            statusByLearner[learner].insert(dayText, textOf(row.value(QStringLiteral("status"))));
    }

    QHash<QString, Counts> counts;
    for (auto learner = statusByLearner.cbegin(); learner != statusByLearner.cend(); ++learner) {
        Counts& own = counts[learner.key()];
        for (const QString& status : learner.value()) {
            // A status outside these three adds to neither count though its date stays recorded,
            // so attended and absent days can sum to less than recordedDays.
            if (status == QLatin1String("absent"))
                ++own.absent;
            else if (status == QLatin1String("present") || status == QLatin1String("late"))
                ++own.attended;
        }
    }

    const int recorded = int(recordedDates.size());
    QList<LearnerTerm> lines;
    lines.reserve(enrolments.size());
    for (const QJsonValue& value : enrolments) {
        const QJsonObject enrolment = value.toObject();
        const QJsonObject learner = rowOf(enrolment, QStringLiteral("students"));
        LearnerTerm line;
        line.studentId = textOf(enrolment.value(QStringLiteral("student_id")));
        line.name = textOf(learner.value(QStringLiteral("full_name")));
        line.studentCode = textOf(learner.value(QStringLiteral("student_code")));
        // A learner without a row in the term gets the zeros of a default Counts.
        const Counts own = counts.value(line.studentId);
        line.attendedDays = own.attended;
        line.absentDays = own.absent;
        line.recordedDays = recorded;
        // With 2 attended of 3 recorded days, 2.0 / 3 * 100 gives 66.67; without the cast, integer
        // division would give 0.
        line.rate = recorded > 0 ? double(own.attended) / recorded * 100.0 : 0.0;
        lines.append(line);
    }
    std::stable_sort(lines.begin(), lines.end(), [](const LearnerTerm& a, const LearnerTerm& b) {
        return a.name.toLower() < b.name.toLower();
    });
    return lines;
}

QString rateText(double rate) {
    return QString::number(rate, 'f', 1) + QLatin1Char('%');
}

} // namespace velmora::app::attendance
