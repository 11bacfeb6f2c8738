#pragma once

#include <QDate>
#include <QJsonArray>
#include <QJsonObject>
#include <QJsonValue>
#include <QString>
#include <QStringList>
#include <optional>

// How the examination schedule reads and shows its session rows, and what the schedule dialog
// checks before it sends a session. Pure functions, shared by the page and the printed schedule.
namespace velmora::app::exams::exam_schedule {

struct ClockTime {
    int hour = 0;
    int minute = 0;
    int minutesAfterMidnight() const { return hour * 60 + minute; }
    bool operator==(const ClockTime&) const = default;
};

// A stored time "HH:mm[:ss]": its hour and minute. Only a text whose first five characters are
// two parts around ":" reads ("08:30:00" reads, "8:30" does not); a part that is no number is 0.
std::optional<ClockTime> parseTime(const QJsonValue& value);
// A stored date as an ISO-8601 date or date-time; none when it does not read.
std::optional<QDate> parseDate(const QJsonValue& value);

// The date as the schedule shows it ("Tue, 1 Dec 2026"), the stored text when it does not read.
QString shownDate(const QJsonValue& value);
// A time in the interface's clock format, the stored text when it does not read.
QString shownTime(const QJsonValue& value);
QString shownTime(const ClockTime& time);
// A time as it is sent: "HH:mm:00".
QString timeValue(const ClockTime& time);

// The session's paper, and that paper's assessment period; empty when not embedded.
QJsonObject paperOf(const QJsonObject& session);
QJsonObject periodOf(const QJsonObject& session);
QString classNameOf(const QJsonObject& session);
QString subjectNameOf(const QJsonObject& session);
// The invigilators' names, blank ones left out, in the stored order.
QStringList invigilatorNames(const QJsonObject& session);
// The invigilators' user ids, in the stored order.
QStringList invigilatorIds(const QJsonObject& session);

// The year a load shows: the first current year, else the first of the list, else none.
QString chosenYearId(const QJsonArray& years);
// How many of the sessions are published.
int publishedCount(const QJsonArray& sessions);

// The dialog's refusal of what was entered, checked in this order; none when it may be sent.
std::optional<QString> refusalOf(const QString& venue, const ClockTime& start,
                                 const ClockTime& end);

inline const QString venueRequired = QStringLiteral("Venue is required.");
inline const QString endBeforeStart = QStringLiteral("End time must be after start time.");

} // namespace velmora::app::exams::exam_schedule
