// Where a moment falls in the academic year: terms, weeks, mid-term days and the states between.
#include "app/core/calendar/academic_calendar.h"

#include <QJsonObject>
#include <QTimeZone>
#include <gtest/gtest.h>

using velmora::app::calendar::AcademicCalendar;
using velmora::app::calendar::AcademicWeek;

namespace {

// Feeds fixed moments to AcademicCalendar::at and checks the term and label of the AcademicWeek it
// returns. Called with a moment alone, or with the year 2026/2027, the calendar answers from its
// own table; for another year it relies on the terms passed as JSON. Weeks run from Monday, and
// the one holding the term's first day is week 1 even when the term starts later in it. The tests
// concentrate on the first and last day of a term, where an error of one day or one time zone
// would show.
QDateTime utc(int year, int month, int day, int hour = 12) {
    return QDateTime(QDate(year, month, day), QTime(hour, 0), QTimeZone::utc());
}

// The dates are passed on as raw text, so a test can also supply an empty or unreadable one.
QJsonObject term(const char* name, const char* start, const char* end) {
    return {{"name", name}, {"start_date", start}, {"end_date", end}};
}

} // namespace

TEST(AcademicCalendar, TheYear2026ByItsOwnTable) {
    struct Case {
        QDateTime moment;
        QString term;
        QString label;
    };
    // Week numbers count Mondays from the one on or before the term's start. For 4 November that
    // is 7 September to 2 November, 56 days or 8 full weeks, hence week 9. Late hours such as
    // 23:00 on 17 December show that the last day counts whole, and the next day is already
    // vacation.
    const QList<Case> cases{
        {utc(2026, 8, 1), "Not yet started", "Before reopening"},
        {utc(2026, 9, 7, 23), "Not yet started", "Before reopening"},
        {utc(2026, 9, 8, 0), "Term 1", "Week 1"}, // a Tuesday: its week began on Monday
        {utc(2026, 9, 13, 23), "Term 1", "Week 1"},
        {utc(2026, 9, 14), "Term 1", "Week 2"},
        {utc(2026, 11, 4), "Term 1", "Week 9"},
        {utc(2026, 11, 5), "Term 1", "Mid-term break · Week 9"},
        {utc(2026, 11, 6), "Term 1", "Mid-term break · Week 9"},
        {utc(2026, 11, 9), "Term 1", "Week 10"},
        {utc(2026, 12, 17, 23), "Term 1", "Week 15"},
        {utc(2026, 12, 18), "Between terms", "Vacation"},
        {utc(2027, 1, 5), "Term 2", "Week 1"},
        {utc(2027, 3, 25), "Term 2", "Week 12"},
        {utc(2027, 4, 19), "Between terms", "Vacation"},
        {utc(2027, 4, 20), "Term 3", "Week 1"},
        {utc(2027, 7, 22), "Term 3", "Week 14"},
        {utc(2027, 7, 23), "Year completed", "Vacation"},
    };
    for (const Case& c : cases) {
        const AcademicWeek week = AcademicCalendar::at(c.moment);
        EXPECT_EQ(week.term, c.term) << c.moment.toString(Qt::ISODate).toStdString();
        EXPECT_EQ(week.label(), c.label) << c.moment.toString(Qt::ISODate).toStdString();
    }
    EXPECT_EQ(AcademicCalendar::at(utc(2026, 9, 14)).week, 2);
    // Outside a term the week is empty rather than 0, so callers must check it before using the
    // number.
    EXPECT_EQ(AcademicCalendar::at(utc(2026, 12, 18)).week, std::nullopt);
}

TEST(AcademicCalendar, TheYearNameIsReadWithoutSpacesAndDashesAndOverridesPassedTerms) {
    // This term covers the whole of 2026, so if it were used the result would be named "Other"
    // instead of "Term 1".
    const QJsonArray passed{term("Other", "2026-01-01", "2026-12-31")};
    for (const QString& year : {QStringLiteral("2026 - 2027"), QStringLiteral("2026-2027"),
                                QStringLiteral(" 2026/ 2027")}) {
        const AcademicWeek week = AcademicCalendar::at(utc(2026, 11, 5), year, passed);
        EXPECT_EQ(week.label(), QStringLiteral("Mid-term break · Week 9")) << year.toStdString();
        EXPECT_EQ(week.term, QStringLiteral("Term 1"));
    }
}

TEST(AcademicCalendar, OtherYearsUseTheTermsPassedSortedByStart) {
    // The second term is listed before the first, and two entries lack a readable start date.
    // Those two must be passed over without disturbing the sorted order of the others.
    const QJsonArray terms{
        term("Second", "2028-01-10", "2028-04-07"),
        term("Undated", "", "2027-12-01"),
        term("First", "2027-09-13", "2027-12-17"),
        term("Not a date", "soon", "later"),
    };
    struct Case {
        QDateTime moment;
        AcademicWeek expected;
    };
    // On 5 November 2027 the Monday is 1 November, 49 days after 13 September, which gives week 8.
    // The gap between the two usable terms is a vacation, and the year is completed from the day
    // after the last end date.
    const QList<Case> cases{
        {utc(2027, 9, 1), {"Not yet started", std::nullopt, QStringLiteral("Before reopening")}},
        {utc(2027, 9, 13), {"First", 1, std::nullopt}},
        {utc(2027, 11, 5), {"First", 8, std::nullopt}}, // no mid-term days outside 2026/2027
        {utc(2027, 12, 20), {"Between terms", std::nullopt, QStringLiteral("Vacation")}},
        {utc(2028, 4, 7), {"Second", 13, std::nullopt}},
        {utc(2028, 4, 8), {"Year completed", std::nullopt, QStringLiteral("Vacation")}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(AcademicCalendar::at(c.moment, "2027/2028", terms), c.expected)
            << c.moment.toString(Qt::ISODate).toStdString();
}

TEST(AcademicCalendar, WithoutUsableTermsTheCalendarIsNotConfigured) {
    const AcademicWeek none = AcademicCalendar::at(utc(2027, 10, 1), "2027/2028");
    EXPECT_EQ(none.term, QStringLiteral("Term not set"));
    EXPECT_EQ(none.label(), QStringLiteral("Calendar not configured"));
    // A readable end date is not enough: without a start the term is dropped, and the result
    // equals the one for no terms.
    const QJsonArray undated{term("Term 1", "first week", "2027-12-01")};
    EXPECT_EQ(AcademicCalendar::at(utc(2027, 10, 1), "2027/2028", undated), none);
}

TEST(AcademicCalendar, TheDayIsTheUtcDayWhateverTheZone) {
    // 00:30 on 8 September in a zone two hours ahead is still 7 September in Ghana.
    const QDateTime ahead(QDate(2026, 9, 8), QTime(0, 30), QTimeZone(2 * 3600));
    EXPECT_EQ(AcademicCalendar::at(ahead).label(), QStringLiteral("Before reopening"));
    // 23:30 in a zone two hours behind is 01:30 UTC on 8 September, so the term has already begun
    // although the local date is still the 7th.
    const QDateTime behind(QDate(2026, 9, 7), QTime(23, 30), QTimeZone(-2 * 3600));
    EXPECT_EQ(AcademicCalendar::at(behind).label(), QStringLiteral("Week 1"));
}

TEST(AcademicCalendar, TermDatesWithATimeNameTheirWrittenDay) {
    // Converted to UTC, the start would be 19:00 on Sunday 12 September, whose week began on 6
    // September, and 13 September would then be in week 2. Taking the day as written keeps it in
    // week 1.
    const QJsonArray terms{term("Term A", "2027-09-13T00:00:00+05:00", "2027-09-20T23:00:00Z")};
    EXPECT_EQ(AcademicCalendar::at(utc(2027, 9, 13, 1), "2027/2028", terms).label(),
              QStringLiteral("Week 1"));
    // The end date's written day is also included up to its last hour. The 20th is the second
    // Monday, hence week 2.
    EXPECT_EQ(AcademicCalendar::at(utc(2027, 9, 20, 23), "2027/2028", terms).label(),
              QStringLiteral("Week 2"));
}
