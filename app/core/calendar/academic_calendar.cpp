/*
 * Places a moment in a school year by comparing its UTC day with a sorted list of dated terms. The
 * year text is normalised first, because it decides both which term table applies and whether the
 * mid-term break can apply. A day inside a term gets a week number counted from the Monday of the
 * term's first week; a day outside gets a status and a note instead. The label then puts the note
 * before the week.
 */
#include "app/core/calendar/academic_calendar.h"

#include <QJsonObject>
#include <QRegularExpression>
#include <algorithm>

namespace velmora::app::calendar {

namespace {

const QString kYear2026 = QStringLiteral("2026/2027");

struct DatedTerm {
    QString name;
    QString startText;
    QDate start;
    QDate end;
};

// Compares the year as written, so it expects one that normalisedYear has already put in the form
// with a slash.
bool isMidTermBreak(const QString& year, const QDate& day) {
    return year == kYear2026 && (day == QDate(2026, 11, 5) || day == QDate(2026, 11, 6));
}

// Rows missing a readable start or end are dropped, so an empty result can mean no usable rows as
// well as no rows. The sort compares the start as text, which for yyyy-MM-dd is also date order;
// at() relies on that order when it takes the first and last term as the ends of the year.
QList<DatedTerm> datedTerms(const QJsonArray& terms) {
    QList<DatedTerm> dated;
    for (const QJsonValue& value : terms) {
        const QJsonObject row = value.toObject();
        const QString startText = row.value(QStringLiteral("start_date")).toString();
        const QDate start = AcademicCalendar::dayOf(startText);
        const QDate end = AcademicCalendar::dayOf(row.value(QStringLiteral("end_date")).toString());
        if (start.isValid() && end.isValid())
            dated.append(
                {row.value(QStringLiteral("name")).toVariant().toString(), startText, start, end});
    }
    std::stable_sort(dated.begin(), dated.end(), [](const DatedTerm& a, const DatedTerm& b) {
        return a.startText < b.startText;
    });
    return dated;
}

} // namespace

const QString AcademicCalendar::defaultYear = kYear2026;

QString AcademicWeek::label() const {
    // During the mid-term break both fields are set, so the note has to be tested first; it
    // already carries the week number.
    if (note)
        return *note;
    if (week)
        return QStringLiteral("Week %1").arg(*week);
    return QStringLiteral("Calendar not configured");
}

const QJsonArray& AcademicCalendar::terms2026() {
    static const QJsonArray terms = [] {
        QJsonArray rows;
        const auto add = [&rows](const char* name, const char* start, const char* end) {
            rows.append(QJsonObject{{QStringLiteral("name"), QString::fromUtf8(name)},
                                    {QStringLiteral("start_date"), QString::fromUtf8(start)},
                                    {QStringLiteral("end_date"), QString::fromUtf8(end)}});
        };
        add("Term 1", "2026-09-08", "2026-12-17");
        add("Term 2", "2027-01-05", "2027-03-25");
        add("Term 3", "2027-04-20", "2027-07-22");
        return rows;
    }();
    return terms;
}

QString AcademicCalendar::normalisedYear(const QString& year) {
    static const QRegularExpression spaces(QStringLiteral("\\s+"));
    QString normalised = year;
    // Spaces go first, so that "2026 - 2027" becomes "2026-2027" and then "2026/2027".
    normalised.remove(spaces);
    return normalised.replace(QLatin1Char('-'), QLatin1Char('/'));
}

QDate AcademicCalendar::dayOf(const QString& text) {
    const QString trimmed = text.trimmed();
    const QDate day = QDate::fromString(trimmed, Qt::ISODate);
    if (day.isValid())
        return day;
    // A date with a time of day names the calendar day as written, before any zone.
    return QDateTime::fromString(trimmed, Qt::ISODateWithMs).date();
}

AcademicWeek AcademicCalendar::at(const QDateTime& moment, const QString& year,
                                  const std::optional<QJsonArray>& terms) {
    const QString normalised = normalisedYear(year);
    const QDate day = moment.toUTC().date();
    const QList<DatedTerm> dated =
        datedTerms(normalised == kYear2026 ? terms2026() : terms.value_or(QJsonArray()));
    if (dated.isEmpty())
        return {QStringLiteral("Term not set"), std::nullopt, std::nullopt};

    for (const DatedTerm& term : dated) {
        // Both the first and the last day belong to the term.
        if (term.start > day || term.end < day)
            continue;
        // Qt numbers Monday 1 to Sunday 7. Term 1 starts on Tuesday 2026-09-08, so 1 - 2 steps
        // back one day to Monday the 7th. For 2026-11-05 that is 59 days on, and 59 / 7 + 1 gives
        // week 9. A term that starts midweek therefore has a short first week.
        const QDate monday = term.start.addDays(1 - term.start.dayOfWeek());
        const int week = static_cast<int>(monday.daysTo(day) / 7) + 1;
        std::optional<QString> note;
        if (isMidTermBreak(normalised, day))
            note = QStringLiteral("Mid-term break · Week %1").arg(week);
        return {term.name, week, note};
    }
    if (day < dated.first().start)
        return {QStringLiteral("Not yet started"), std::nullopt,
                QStringLiteral("Before reopening")};
    if (day > dated.last().end)
        return {QStringLiteral("Year completed"), std::nullopt, QStringLiteral("Vacation")};
    // What remains is a gap inside the year, such as 2026-12-25 between Term 1 and Term 2.
    return {QStringLiteral("Between terms"), std::nullopt, QStringLiteral("Vacation")};
}

} // namespace velmora::app::calendar
