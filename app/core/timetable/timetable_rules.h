#pragma once

#include <QJsonArray>
#include <QJsonObject>
#include <QJsonValue>
#include <QString>
#include <QTime>
#include <optional>

// What the timetable page shows and checks, computed without drawing: the week's days, the
// periods of a day, the year and term a load picks, the values the period editor starts from,
// and the times as they are read and sent.
namespace velmora::app::timetable {

// 1 "Monday" ... 5 "Friday"; the page and the editor use only these five days.
inline constexpr int firstWeekday = 1;
inline constexpr int lastWeekday = 5;
QString dayName(int weekday);

// Two-digit hour, ":", two-digit minute and ":00".
QString timeString(QTime time);
// None when the text is missing or shorter than five characters; otherwise its first five
// characters split at ":": the hour (8 when it is no number) and the minute (0 when it is none).
std::optional<QTime> parseTime(const QJsonValue& value);

// The first row whose `id` is the id, or none.
std::optional<QJsonObject> findById(const QJsonArray& rows, const QString& id);

// The year a load selects: the first that is current, else the first of the list, else none.
std::optional<QJsonObject> pickYear(const QJsonArray& years);
// The term a load selects among the year's terms: the one selected before when it is still
// there, else the first, else none (the whole year).
std::optional<QString> pickTerm(const QJsonArray& terms, const std::optional<QString>& previous);

// The periods of one day that the class filter lets through (all classes when none), in the
// order of the entries.
QJsonArray periodsOfDay(const QJsonArray& entries, int weekday,
                        const std::optional<QString>& classFilter);

// The values the period editor starts from.
struct PeriodDraft {
    std::optional<QString> termId; // none: the whole academic year
    QString classId;
    QString subjectId;
    QString teacherId;
    int weekday = 1;
    QTime start{8, 0};
    QTime end{8, 45};
    QString room;
    QString status = QStringLiteral("draft");
};

// A new period starts from the first class, subject and teacher of the lists and the term the
// page shows; an existing one from its own values, its term included (none when it covers the
// whole year), so saving it unchanged keeps it where it was.
PeriodDraft newPeriodDraft(const QJsonArray& classes, const QJsonArray& subjects,
                           const QJsonArray& teachers, const std::optional<QString>& shownTerm);
PeriodDraft periodDraftOf(const QJsonObject& period);

// What the period editor offers for an existing period: the lists of the page and, for a class,
// subject or teacher the period holds that its list no longer has (an archived class, an
// inactive subject, a teacher no longer teaching), that row too, named from the period and marked
// "(no longer active)". The editor then shows the period's own values, and saving it keeps them
// unless the user picks another.
struct PeriodLists {
    QJsonArray classes;
    QJsonArray subjects;
    QJsonArray teachers;
};
PeriodLists periodLists(const QJsonObject& period, const PeriodLists& active);

// Why a period cannot be saved, or none: its end must come after its start.
std::optional<QString> periodRefusal(const PeriodDraft& draft);
inline const QString setupMissing =
    QStringLiteral("Set up an academic year, class, subject and teacher assignment first.");

// The school's lesson reminder settings; a school without a row has the defaults.
struct ReminderSettings {
    bool enabled = true;
    int minutesBefore = 10;
    QString timezone = QStringLiteral("Africa/Accra");
};
ReminderSettings reminderSettingsOf(const std::optional<QJsonObject>& row);
// "Remind 10 minutes before the lesson".
QString reminderLine(int minutes);

// A period card's texts: an embedded row's field trimmed, or the fallback when it is empty or the
// row is missing; a stored time as hour and minute ("08:00:00" shows "08:00").
QString embeddedName(const QJsonObject& period, const QString& key, const QString& field,
                     const QString& fallback);
QString shortTime(const QJsonValue& value);

} // namespace velmora::app::timetable
