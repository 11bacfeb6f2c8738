// What the settings page works out from its rows: readiness, the current year, a year's terms in
// display order with the missing standard ones, and the dates shown.
#include "app/core/school/settings_rules.h"

#include <QJsonArray>
#include <gtest/gtest.h>

namespace velmora::test {
namespace {

namespace rules = app::school::settings_rules;

// Feeds hand-made JSON rows to the settings rules and compares what they work out: the readiness
// score, the current year, the terms of a year and the dates as text. The term and counts helpers
// build rows with the keys the rules read, and the tests share no state. A term made here has its
// name as its id too, and its dates are JSON null unless given.
QJsonObject term(const QString& name, const QJsonValue& start = {}, const QJsonValue& end = {}) {
    return {{"id", name}, {"name", name}, {"start_date", start}, {"end_date", end}};
}

// Only these three keys get a row, so asking for another one, such as "teachers", tests the answer
// for a missing row.
QJsonArray counts(int students, int classes, int subjects) {
    return {QJsonObject{{"key", "students"}, {"count", students}},
            QJsonObject{{"key", "classes"}, {"count", classes}},
            QJsonObject{{"key", "subjects"}, {"count", subjects}}};
}

// The five items are a school name, at least one year, and a count above zero for students,
// classes and subjects. Each gives one point whatever its size: counts of 3, 2 and 9 add three,
// not fourteen. With all counts at zero the name and the year still give 2, and a null count
// scores like zero.
TEST(SettingsRules, ReadinessCountsFiveFoundationItems) {
    const QJsonArray oneYear{QJsonObject{{"name", "2026/2027"}}};
    const struct {
        const char* name;
        QJsonArray years;
        QJsonArray counts;
        int ready;
    } cases[] = {
        {"Hill School", oneYear, counts(3, 2, 9), 5},
        {"   ", oneYear, counts(3, 2, 9), 4},         // a name of spaces is no name
        {"Hill School", {}, counts(3, 2, 9), 4},      // no academic year
        {"Hill School", oneYear, counts(0, 0, 0), 2}, // no records yet
        {"Hill School", oneYear, {}, 2},              // counts not read
        {"", {}, {QJsonObject{{"key", "classes"}, {"count", QJsonValue()}}}, 0},
    };
    for (const auto& c : cases)
        EXPECT_EQ(rules::readyItems(QString::fromUtf8(c.name), c.years, c.counts), c.ready)
            << c.name << " / " << c.years.size() << " years";
    // The count comes back as text ready to show, and a key without a row reads "0".
    EXPECT_EQ(rules::countOf(counts(12, 0, 0), "students"), "12");
    EXPECT_EQ(rules::countOf(counts(12, 0, 0), "teachers"), "0");
}

TEST(SettingsRules, TheCurrentYearIsTheFlaggedOneElseTheFirst) {
    const QJsonObject older{{"name", "2025/2026"}, {"is_current", true}};
    const QJsonObject newer{{"name", "2026/2027"}, {"is_current", false}};
    // The flagged year stands second here, so taking the first row would fail.
    EXPECT_EQ(rules::currentYear({newer, older}), older);
    const QJsonObject unflagged{{"name", "2025/2026"}};
    EXPECT_EQ(rules::currentYear({newer, unflagged}), newer) << "no year is flagged";
    EXPECT_FALSE(rules::currentYear({}).has_value());
}

// Standard names are matched without regard to case or outer spaces, but a row keeps its own
// spelling: " term 3 " fills the third place and is still shown with its spaces. Other terms
// follow in the order they came in, so Extra stays ahead of Bonus.
TEST(SettingsRules, TermsListStandardOnesFirstAndNameWhatIsMissing) {
    const struct {
        QJsonArray terms;
        QStringList shown;
        QStringList missing;
    } cases[] = {
        {{}, {}, {"Term 1", "Term 2", "Term 3"}},
        {{term("Term 2")}, {"Term 2"}, {"Term 1", "Term 3"}},
        {{term("Mid-year break"), term(" term 3 "), term("Term 1"), term("TERM 2")},
         {"Term 1", "TERM 2", " term 3 ", "Mid-year break"},
         {}},
        {{term("Extra"), term("Term 1"), term("Bonus")},
         {"Term 1", "Extra", "Bonus"},
         {"Term 2", "Term 3"}},
    };
    for (const auto& c : cases) {
        const rules::YearTerms terms = rules::yearTerms(c.terms);
        QStringList shown;
        for (const QJsonObject& row : terms.rows)
            shown.append(row.value("name").toString());
        EXPECT_EQ(shown, c.shown);
        EXPECT_EQ(terms.missing, c.missing) << shown.join(',').toStdString();
    }
    // Of two terms alike, the later in the backend's list is shown.
    QJsonObject later = term("term 1");
    // Both rows count as Term 1, so only the id can tell which one was kept.
    later["id"] = "later";
    const rules::YearTerms twice = rules::yearTerms({term("Term 1"), later});
    // Stops the test here on a wrong size, as first() must not be called on an empty list.
    ASSERT_EQ(twice.rows.size(), 1);
    EXPECT_EQ(twice.rows.first().value("id").toString(), "later");
}

// Each end of the period is read on its own, so one bad date does not hide the other. Null, empty
// text and text that is no date all give the same words, and a day below ten has no leading zero:
// 2026-09-08 becomes 8 Sep 2026.
TEST(SettingsRules, TermDatesShowDaysOrThatTheyAreNotSet) {
    const struct {
        QJsonValue start;
        QJsonValue end;
        const char* shown;
    } cases[] = {
        {"2026-09-08", "2026-12-18", "8 Sep 2026  →  18 Dec 2026"},
        {QJsonValue(), "2027-01-05", "Date not set  →  5 Jan 2027"},
        {"", "not a date", "Date not set  →  Date not set"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(rules::termDates(term("Term 1", c.start, c.end)), QString::fromUtf8(c.shown));
}

} // namespace
} // namespace velmora::test
