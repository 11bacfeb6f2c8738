/*
 * Reads exam session rows and turns their fields into values and display text. Parsing is kept
 * apart from showing: the parsers return nullopt for what they cannot read, and the display
 * functions then fall back to the trimmed stored text. Class and subject names are reached through
 * nested rows, from session to paper to assessment period. refusalOf() checks a planned session
 * before its times count as usable.
 */
#include "app/core/exams/exam_schedule_rules.h"

#include "app/core/common/row_values.h"

#include <QDateTime>
#include <QLocale>
#include <QTime>

namespace velmora::app::exams::exam_schedule {

namespace {

QString trimmedText(const QJsonValue& value) {
    return textOf(value).trimmed();
}

QString embeddedName(const QJsonObject& row, const QString& key) {
    return trimmedText(rowOf(row, key).value(QStringLiteral("name")));
}

} // namespace

std::optional<ClockTime> parseTime(const QJsonValue& value) {
    const QString text = trimmedText(value);
    if (text.size() < 5)
        return std::nullopt;
    // Only the first five characters count, so "08:30:00" gives 8 and 30. "8:30:00" is cut to
    // "8:30:", which splits into three parts and is refused.
    const QStringList parts = text.left(5).split(QLatin1Char(':'));
    if (parts.size() != 2)
        return std::nullopt;
    // A part that is no whole number counts 0, as the stored text is the server's.
    return ClockTime{parts.at(0).toInt(), parts.at(1).toInt()};
}

std::optional<QDate> parseDate(const QJsonValue& value) {
    const QString text = trimmedText(value);
    QDate date = QDate::fromString(text, Qt::ISODate);
    // The second attempt reads the text as a date with a time. The date is taken as written,
    // without a shift to the local time zone.
    if (!date.isValid())
        date = QDateTime::fromString(text, Qt::ISODate).date();
    if (!date.isValid())
        return std::nullopt;
    return date;
}

QString shownDate(const QJsonValue& value) {
    const std::optional<QDate> date = parseDate(value);
    return date ? date->toString(QStringLiteral("ddd, d MMM yyyy")) : trimmedText(value);
}

QString shownTime(const ClockTime& time) {
    // The user's default locale decides the form, so 14:30 may appear on a 12-hour or a 24-hour
    // clock. The time must be valid, which the overload below checks before calling this one.
    return QLocale().toString(QTime(time.hour, time.minute), QLocale::ShortFormat);
}

QString shownTime(const QJsonValue& value) {
    const std::optional<ClockTime> time = parseTime(value);
    // A reading outside the clock (such as 25:00) is no time to show.
    if (!time || !QTime(time->hour, time->minute).isValid())
        return trimmedText(value);
    return shownTime(*time);
}

QString timeValue(const ClockTime& time) {
    // Pads both parts to two digits and sets the seconds to zero: hour 8 and minute 5 give
    // "08:05:00".
    return QStringLiteral("%1:%2:00")
        .arg(time.hour, 2, 10, QLatin1Char('0'))
        .arg(time.minute, 2, 10, QLatin1Char('0'));
}

QJsonObject paperOf(const QJsonObject& session) {
    return rowOf(session, QStringLiteral("exam_papers"));
}

// Class and subject belong to the paper's assessment period and not to the session itself, so both
// name lookups go through here.
QJsonObject periodOf(const QJsonObject& session) {
    return rowOf(paperOf(session), QStringLiteral("assessment_periods"));
}

QString classNameOf(const QJsonObject& session) {
    return embeddedName(periodOf(session), QStringLiteral("classes"));
}

QString subjectNameOf(const QJsonObject& session) {
    return embeddedName(periodOf(session), QStringLiteral("subjects"));
}

QStringList invigilatorNames(const QJsonObject& session) {
    QStringList names;
    for (const QJsonValue& row :
         session.value(QStringLiteral("exam_session_invigilators")).toArray()) {
        const QString name = trimmedText(rowOf(row.toObject(), QStringLiteral("school_users"))
                                             .value(QStringLiteral("full_name")));
        // Nameless entries are skipped and repeated names are kept, unlike in invigilatorIds(), so
        // the two lists cannot be matched by index.
        if (!name.isEmpty())
            names.append(name);
    }
    return names;
}

QStringList invigilatorIds(const QJsonObject& session) {
    QStringList ids;
    for (const QJsonValue& row :
         session.value(QStringLiteral("exam_session_invigilators")).toArray()) {
        const QString id = trimmedText(row.toObject().value(QStringLiteral("teacher_user_id")));
        // Each id is kept once, at the place where it first appears.
        if (!id.isEmpty() && !ids.contains(id))
            ids.append(id);
    }
    return ids;
}

QString chosenYearId(const QJsonArray& years) {
    for (const QJsonValue& year : years) {
        // The first year marked current wins wherever it stands in the list; if none is marked,
        // the first year is used, and an empty list gives an empty id.
        if (year.toObject().value(QStringLiteral("is_current")).toBool())
            return trimmedText(year.toObject().value(QStringLiteral("id")));
    }
    return years.isEmpty() ? QString()
                           : trimmedText(years.first().toObject().value(QStringLiteral("id")));
}

int publishedCount(const QJsonArray& sessions) {
    int count = 0;
    for (const QJsonValue& session : sessions) {
        // toString() gives an empty text for a status that is missing or not a string, so such
        // sessions are not counted.
        if (session.toObject().value(QStringLiteral("status")).toString() ==
            QLatin1String("published"))
            ++count;
    }
    return count;
}

std::optional<QString> refusalOf(const QString& venue, const ClockTime& start,
                                 const ClockTime& end) {
    // The venue is checked first, so when both the venue and the times are wrong, the venue
    // message is the one returned.
    if (venue.trimmed().isEmpty())
        return venueRequired;
    // Equal times are refused too, and both times are taken as lying on the same day, so 23:00 to
    // 01:00 does not pass.
    if (end.minutesAfterMidnight() <= start.minutesAfterMidnight())
        return endBeforeStart;
    return std::nullopt;
}

} // namespace velmora::app::exams::exam_schedule
