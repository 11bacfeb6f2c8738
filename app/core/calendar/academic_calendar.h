#pragma once

#include <QDate>
#include <QDateTime>
#include <QJsonArray>
#include <QString>
#include <optional>

namespace velmora::app::calendar {

// Where a moment falls in the school's academic year.
struct AcademicWeek {
    // The term's name, or why there is no week: "Term not set", "Not yet started",
    // "Between terms", "Year completed".
    QString term;
    // The week of the term, from 1; none outside a term.
    std::optional<int> week;
    // Replaces the week text: "Before reopening", "Vacation", "Mid-term break · Week 9".
    std::optional<QString> note;

    // The note, else "Week 3", else "Calendar not configured".
    QString label() const;
    bool operator==(const AcademicWeek&) const = default;
};

// Maps a moment to the academic week. The teaching day is the UTC day (Ghana time), whatever the
// computer's zone. The year 2026/2027 uses its own term table, whatever terms are passed.
class AcademicCalendar {
public:
    AcademicCalendar() = delete;

    static const QString defaultYear;
    // The terms of 2026/2027 (name, start_date, end_date).
    static const QJsonArray& terms2026();

    // `terms` are rows with name, start_date and end_date ("yyyy-MM-dd" or any date text).
    static AcademicWeek at(const QDateTime& moment, const QString& year = defaultYear,
                           const std::optional<QJsonArray>& terms = std::nullopt);

    // "2026 - 2027" and "2026-2027" read as "2026/2027".
    static QString normalisedYear(const QString& year);
    // The calendar day a date text names; invalid when it names none.
    static QDate dayOf(const QString& text);
};

} // namespace velmora::app::calendar
