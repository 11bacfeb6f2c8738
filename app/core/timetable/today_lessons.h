#pragma once

#include <QDate>
#include <QDateTime>
#include <QJsonArray>
#include <QJsonObject>
#include <QSet>
#include <QString>
#include <optional>

// Today's lessons from the timetable's period rows. "Today" and the time of day are taken in UTC,
// which is Ghana time, whatever the computer's time zone.
namespace velmora::app::timetable::today_lessons {

// The published periods of now's UTC weekday whose term is none (the whole year) or one of the
// active terms, by start time as text, earliest first.
QJsonArray select(const QJsonArray& periods, const QDateTime& now,
                  const QSet<QString>& activeTermIds);

// "Upcoming" before the start, "In progress" from the start up to the end, "Finished" from the
// end, by hour and minute of the period's times and the UTC time of now.
QString status(const QJsonObject& period, const QDateTime& now);

// The current year when exactly one year is current; none otherwise.
std::optional<QJsonObject> currentYear(const QJsonArray& years);
// The ids of the year's terms whose start and end dates both read and hold the day.
QSet<QString> activeTermIds(const QJsonObject& year, QDate day);

// Whether the card must read again: the UTC date has changed since its last load.
bool isNewDay(const QDateTime& loadedAt, const QDateTime& now);

inline const QString oneCurrentYear =
    QStringLiteral("Your administrator must select one current academic year.");
inline const QString noActiveTerm =
    QStringLiteral("No term is active today. Check your school\u2019s term dates.");
inline const QString noLessons = QStringLiteral("No published lessons scheduled for today.");

// At most this many lessons are listed; the rest are counted in one line.
inline constexpr int shownLessons = 8;
QString moreLessonsLine(int lessons);

// A lesson row: "Mathematics • Basic 7"; "08:00:00–08:45:00 • Ama Mensah • Room 4".
QString lessonTitle(const QJsonObject& period);
QString lessonSubtitle(const QJsonObject& period);

} // namespace velmora::app::timetable::today_lessons
