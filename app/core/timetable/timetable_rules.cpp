/*
 * Turns the timetable's JSON rows into the values the page and the period editor work with, and
 * back into text. The functions hold no state and leave their arguments unchanged. Rows are looked
 * up and narrowed first; a period then becomes a PeriodDraft, with defaults in place of values
 * that do not read, and periodLists() completes the choices so that each id the draft holds can be
 * shown. periodRefusal() is the check on a draft's times.
 */
#include "app/core/timetable/timetable_rules.h"

#include "app/core/common/row_values.h"

namespace velmora::app::timetable {

QString dayName(int weekday) {
    switch (weekday) {
    case 1:
        return QStringLiteral("Monday");
    case 2:
        return QStringLiteral("Tuesday");
    case 3:
        return QStringLiteral("Wednesday");
    case 4:
        return QStringLiteral("Thursday");
    case 5:
        return QStringLiteral("Friday");
    // Saturday, Sunday and numbers that are no weekday give an empty string.
    default:
        return {};
    }
}

// Both numbers are padded to two digits and the time's own seconds are dropped: 7:05:30 becomes
// "07:05:00".
QString timeString(QTime time) {
    return QStringLiteral("%1:%2:00")
        .arg(time.hour(), 2, 10, QLatin1Char('0'))
        .arg(time.minute(), 2, 10, QLatin1Char('0'));
}

std::optional<QTime> parseTime(const QJsonValue& value) {
    const QString text = textOf(value);
    if (text.size() < 5)
        return std::nullopt;
    // value() answers an empty string for a part that is not there, which then fails to read as a
    // number and takes the default. "08:30:00" is cut to "08:30" and gives 8:30, and "ab:cd" gives
    // 8:00. "25:00" reads as two numbers but is no time of day, so it gives none.
    const QStringList parts = text.left(5).split(QLatin1Char(':'));
    bool hourRead = false;
    bool minuteRead = false;
    const int hour = parts.value(0).toInt(&hourRead);
    const int minute = parts.value(1).toInt(&minuteRead);
    const QTime time(hourRead ? hour : 8, minuteRead ? minute : 0);
    return time.isValid() ? std::optional<QTime>(time) : std::nullopt;
}

std::optional<QJsonObject> findById(const QJsonArray& rows, const QString& id) {
    for (const QJsonValue& row : rows)
        if (textOf(row.toObject().value(QStringLiteral("id"))) == id)
            return row.toObject();
    return std::nullopt;
}

// With several current years the first one wins, whereas today_lessons::currentYear() gives none
// in that case.
std::optional<QJsonObject> pickYear(const QJsonArray& years) {
    for (const QJsonValue& year : years)
        if (year.toObject().value(QStringLiteral("is_current")).toBool())
            return year.toObject();
    if (years.isEmpty())
        return std::nullopt;
    return years.first().toObject();
}

std::optional<QString> pickTerm(const QJsonArray& terms, const std::optional<QString>& previous) {
    // The earlier term is looked up in the new list, so a term of another year is dropped when the
    // year changes instead of filtering the new year down to nothing.
    if (previous && findById(terms, *previous))
        return previous;
    if (terms.isEmpty())
        return std::nullopt;
    return textOf(terms.first().toObject().value(QStringLiteral("id")));
}

QJsonArray periodsOfDay(const QJsonArray& entries, int weekday,
                        const std::optional<QString>& classFilter) {
    QJsonArray day;
    for (const QJsonValue& value : entries) {
        const QJsonObject entry = value.toObject();
        if (int(numberOf(entry.value(QStringLiteral("weekday")))) != weekday)
            continue;
        if (classFilter && textOf(entry.value(QStringLiteral("class_id"))) != *classFilter)
            continue;
        day.append(entry);
    }
    return day;
}

namespace {

// An empty list gives an empty id, so a draft can be made before the school has any classes,
// subjects or teachers.
QString firstId(const QJsonArray& rows) {
    return rows.isEmpty() ? QString() : textOf(rows.first().toObject().value(QStringLiteral("id")));
}

} // namespace

PeriodDraft newPeriodDraft(const QJsonArray& classes, const QJsonArray& subjects,
                           const QJsonArray& teachers, const std::optional<QString>& shownTerm) {
    // Day, times, room and status keep the defaults of PeriodDraft: Monday, 8:00 to 8:45, no room,
    // "draft".
    PeriodDraft draft;
    draft.termId = shownTerm;
    draft.classId = firstId(classes);
    draft.subjectId = firstId(subjects);
    draft.teacherId = firstId(teachers);
    return draft;
}

PeriodDraft periodDraftOf(const QJsonObject& period) {
    PeriodDraft draft;
    const QString term = textOf(period.value(QStringLiteral("term_id")));
    // An empty term id leaves termId unset, which stands for the whole year. An empty string
    // stored there would count as a chosen term.
    if (!term.isEmpty())
        draft.termId = term;
    draft.classId = textOf(period.value(QStringLiteral("class_id")));
    draft.subjectId = textOf(period.value(QStringLiteral("subject_id")));
    draft.teacherId = textOf(period.value(QStringLiteral("teacher_user_id")));
    const int weekday = int(numberOf(period.value(QStringLiteral("weekday"))));
    // A day outside the range becomes Monday, not the nearest end: 6 gives 1 and not 5.
    draft.weekday = weekday >= firstWeekday && weekday <= lastWeekday ? weekday : firstWeekday;
    // The two times fall back separately, so a period with only its end unreadable keeps its own
    // start and ends at 8:45.
    draft.start = parseTime(period.value(QStringLiteral("start_time"))).value_or(QTime(8, 0));
    draft.end = parseTime(period.value(QStringLiteral("end_time"))).value_or(QTime(8, 45));
    draft.room = textOf(period.value(QStringLiteral("room")));
    const QString status = textOf(period.value(QStringLiteral("status")));
    draft.status = status.isEmpty() ? QStringLiteral("draft") : status;
    return draft;
}

namespace {

// The rows with the held one added when they lack it.
QJsonArray withHeld(const QJsonArray& rows, const QString& heldId, const QString& nameKey,
                    const QString& heldName) {
    // Nothing is added when the period holds no id or the list already has it, so an id is not
    // offered twice.
    if (heldId.isEmpty() || findById(rows, heldId))
        return rows;
    // The row is appended to a copy; the page's own list stays as it was.
    QJsonArray offered = rows;
    offered.append(QJsonObject{{QStringLiteral("id"), heldId},
                               {nameKey, heldName + QStringLiteral(" (no longer active)")}});
    return offered;
}

} // namespace

// Each held id is paired with the name from the row embedded in the period, since the active list
// cannot supply a name it lacks. Teachers differ from the other two: their id is under
// teacher_user_id, their row under school_users, and their name under full_name.
PeriodLists periodLists(const QJsonObject& period, const PeriodLists& active) {
    const QString name = QStringLiteral("name");
    const QString fullName = QStringLiteral("full_name");
    PeriodLists lists;
    lists.classes =
        withHeld(active.classes, textOf(period.value(QStringLiteral("class_id"))), name,
                 embeddedName(period, QStringLiteral("classes"), name, QStringLiteral("Class")));
    lists.subjects =
        withHeld(active.subjects, textOf(period.value(QStringLiteral("subject_id"))), name,
                 embeddedName(period, QStringLiteral("subjects"), name, QStringLiteral("Subject")));
    lists.teachers = withHeld(
        active.teachers, textOf(period.value(QStringLiteral("teacher_user_id"))), fullName,
        embeddedName(period, QStringLiteral("school_users"), fullName, QStringLiteral("Teacher")));
    return lists;
}

std::optional<QString> periodRefusal(const PeriodDraft& draft) {
    // Times are compared as whole minutes after midnight. 8:00 to 8:45 is 480 against 525 and
    // passes; equal times are refused, and so is a period that runs past midnight.
    if (draft.start.hour() * 60 + draft.start.minute() >=
        draft.end.hour() * 60 + draft.end.minute())
        return QStringLiteral("End time must be after the start time.");
    return std::nullopt;
}

ReminderSettings reminderSettingsOf(const std::optional<QJsonObject>& row) {
    ReminderSettings settings;
    if (!row)
        return settings;
    // A row replaces all three defaults together; they are not merged field by field.
    settings.enabled = row->value(QStringLiteral("enabled")).toBool();
    settings.minutesBefore = int(numberOf(row->value(QStringLiteral("minutes_before"))));
    settings.timezone = textOf(row->value(QStringLiteral("timezone")));
    return settings;
}

QString reminderLine(int minutes) {
    return QStringLiteral("Remind %1 minutes before the lesson").arg(minutes);
}

QString embeddedName(const QJsonObject& period, const QString& key, const QString& field,
                     const QString& fallback) {
    const QJsonValue embedded = period.value(key);
    if (!embedded.isObject())
        return fallback;
    // Trimming comes before the test, so a name made of blanks also gives the fallback.
    const QString name = textOf(embedded.toObject().value(field)).trimmed();
    return name.isEmpty() ? fallback : name;
}

QString shortTime(const QJsonValue& value) {
    const QString text = textOf(value);
    // Text shorter than five characters is shown as it is, so a missing time stays blank instead
    // of turning into a default as in parseTime() callers.
    return text.size() >= 5 ? text.left(5) : text;
}

} // namespace velmora::app::timetable
