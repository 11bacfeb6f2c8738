/*
 * Picks out the lessons of the current UTC day and words them for display. currentYear() and
 * activeTermIds() give the set of term ids that select() needs to filter the period rows, and
 * status() then places a selected lesson before, at or after the present moment. The functions
 * keep no state and take the moment or day as an argument, so the results of one refresh agree
 * when the same value is passed to each.
 */
#include "app/core/timetable/today_lessons.h"

#include "app/core/common/row_values.h"
#include "app/core/timetable/timetable_rules.h"

#include <QJsonValue>
#include <algorithm>

namespace velmora::app::timetable::today_lessons {

namespace {

// Seconds after midnight of a stored time: hour and minute, the seconds left out.
int secondsOf(const QJsonValue& value) {
    // A part that is missing or no number counts as 0. "08:45:00" gives 8 * 3600 + 45 * 60 =
    // 31500.
    const QStringList parts = textOf(value).split(QLatin1Char(':'));
    return parts.value(0).toInt() * 3600 + parts.value(1).toInt() * 60;
}

std::optional<QDate> dateOf(const QJsonValue& value) {
    // Only the first ten characters are read, so a timestamp that begins with an ISO date counts
    // as its date.
    const QDate date = QDate::fromString(textOf(value).left(10), Qt::ISODate);
    return date.isValid() ? std::optional<QDate>(date) : std::nullopt;
}

} // namespace

QJsonArray select(const QJsonArray& periods, const QDateTime& now,
                  const QSet<QString>& activeTermIds) {
    // Qt numbers the days from 1 for Monday to 7 for Sunday, which agrees with the stored weekdays
    // 1 to 5; on a weekend such periods do not match.
    const int weekday = now.toUTC().date().dayOfWeek();
    std::vector<QJsonObject> kept;
    for (const QJsonValue& value : periods) {
        const QJsonObject period = value.toObject();
        const QString term = textOf(period.value(QStringLiteral("term_id")));
        if (textOf(period.value(QStringLiteral("status"))) == QLatin1String("published") &&
            int(numberOf(period.value(QStringLiteral("weekday")))) == weekday &&
            (term.isEmpty() || activeTermIds.contains(term)))
            kept.push_back(period);
    }
    // Comparing as text follows the clock only while hours have two digits: "08:00:00" sorts
    // before "10:15:00", but "9:00" would sort after it. The stable sort keeps lessons with the
    // same start in the order of the rows.
    std::stable_sort(kept.begin(), kept.end(), [](const QJsonObject& a, const QJsonObject& b) {
        return textOf(a.value(QStringLiteral("start_time"))) <
               textOf(b.value(QStringLiteral("start_time")));
    });
    QJsonArray lessons;
    for (const QJsonObject& period : kept)
        lessons.append(period);
    return lessons;
}

QString status(const QJsonObject& period, const QDateTime& now) {
    const QTime time = now.toUTC().time();
    // The present moment counts its seconds although the period's times do not. A lesson ending at
    // "08:45:00" is in progress at 08:44:59 (31499) and finished at 08:45:00 (31500).
    const int seconds = time.hour() * 3600 + time.minute() * 60 + time.second();
    if (seconds < secondsOf(period.value(QStringLiteral("start_time"))))
        return QStringLiteral("Upcoming");
    if (seconds < secondsOf(period.value(QStringLiteral("end_time"))))
        return QStringLiteral("In progress");
    return QStringLiteral("Finished");
}

std::optional<QJsonObject> currentYear(const QJsonArray& years) {
    std::optional<QJsonObject> current;
    for (const QJsonValue& year : years) {
        if (!year.toObject().value(QStringLiteral("is_current")).toBool())
            continue;
        // The loop goes on after the first match just to find a second one, which makes the answer
        // none.
        if (current)
            return std::nullopt;
        current = year.toObject();
    }
    return current;
}

QSet<QString> activeTermIds(const QJsonObject& year, QDate day) {
    QSet<QString> active;
    for (const QJsonValue& value : year.value(QStringLiteral("terms")).toArray()) {
        const QJsonObject term = value.toObject();
        const std::optional<QDate> start = dateOf(term.value(QStringLiteral("start_date")));
        const std::optional<QDate> end = dateOf(term.value(QStringLiteral("end_date")));
        // Both end days belong to the term. Terms that overlap are all included, and a term with
        // an unreadable date is passed over.
        if (start && end && *start <= day && day <= *end)
            active.insert(textOf(term.value(QStringLiteral("id"))));
    }
    return active;
}

bool isNewDay(const QDateTime& loadedAt, const QDateTime& now) {
    // The dates are compared after conversion to UTC, so midnight in the computer's own zone does
    // not count as a new day.
    return loadedAt.toUTC().date() != now.toUTC().date();
}

QString moreLessonsLine(int lessons) {
    // Meant for more than shownLessons lessons: 11 gives "3 more lessons in the timetable."
    return QString::number(lessons - shownLessons) +
           QStringLiteral(" more lessons in the timetable.");
}

QString lessonTitle(const QJsonObject& period) {
    return embeddedName(period, QStringLiteral("subjects"), QStringLiteral("name"),
                        QStringLiteral("Subject")) +
           QStringLiteral(" \u2022 ") +
           embeddedName(period, QStringLiteral("classes"), QStringLiteral("name"),
                        QStringLiteral("Class"));
}

QString lessonSubtitle(const QJsonObject& period) {
    // The times appear as stored, seconds included, not cut by shortTime().
    QString line = textOf(period.value(QStringLiteral("start_time"))) + QStringLiteral("\u2013") +
                   textOf(period.value(QStringLiteral("end_time"))) + QStringLiteral(" \u2022 ") +
                   embeddedName(period, QStringLiteral("school_users"), QStringLiteral("full_name"),
                                QStringLiteral("Teacher"));
    const QJsonValue room = period.value(QStringLiteral("room"));
    // Without a room the separator is left off too, so the line ends with the teacher.
    if (!room.isNull() && !room.isUndefined())
        line += QStringLiteral(" \u2022 ") + textOf(room);
    return line;
}

} // namespace velmora::app::timetable::today_lessons
