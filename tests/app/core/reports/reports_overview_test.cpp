// What the reports overview writes of a report map and how it keeps or picks its selections.
#include "app/core/reports/reports_overview.h"
#include "tests/support/qt_printers.h"

#include <QJsonDocument>
#include <gtest/gtest.h>

namespace velmora::test {
namespace {

namespace overview = app::reports::reports_overview;

// Text that does not parse, or whose root is not an object, comes back as an empty object without
// any failure here, so a slip in a fixture shows up only as a report with nothing in it.
QJsonObject json(const char* text) {
    return QJsonDocument::fromJson(QByteArray(text)).object();
}

// Like json() but for a list: anything other than an array at the root becomes an empty array.
QJsonArray rows(const char* text) {
    return QJsonDocument::fromJson(QByteArray(text)).array();
}

// Each case compares the whole chip list, so the number and order of the chips are fixed along
// with their wording. Missing counts and days read as 0, while a missing or null average or
// position reads as "-", which keeps "no value" apart from a real zero.
TEST(ReportsOverview, ChipsWriteTheFiguresOfTheReport) {
    const struct {
        const char* report;
        QStringList chips;
    } cases[] = {
        {R"({"summary": {"subjects": 3, "approved": 2, "pending": 1},
             "report_context": {"average_score": 52.666666666666664, "position_in_class": 2},
             "attendance": {"present_days": 54, "school_days": 60}})",
         {"Subjects: 3", "Approved: 2", "Pending: 1", "Average: 52.67", "Position: 2",
          "Attendance: 54/60"}},
        // A whole average has no decimals; one with tenths only keeps one; any other is written
        // to two decimals (52.67, 68.24), so that it never reads as another learner's.
        {R"({"report_context": {"average_score": 71.0, "position_in_class": null}})",
         {"Subjects: 0", "Approved: 0", "Pending: 0", "Average: 71", "Position: -",
          "Attendance: 0/0"}},
        {R"({"report_context": {"average_score": 68.24, "position_in_class": 11}})",
         {"Subjects: 0", "Approved: 0", "Pending: 0", "Average: 68.24", "Position: 11",
          "Attendance: 0/0"}},
        // Parts that are not objects count as empty.
        {R"({"summary": [3], "report_context": "none", "attendance": {"present_days": 7}})",
         {"Subjects: 0", "Approved: 0", "Pending: 0", "Average: -", "Position: -",
          "Attendance: 7/0"}},
    };
    for (const auto& [report, expected] : cases)
        EXPECT_EQ(overview::chips(json(report)), expected) << report;
}

// The four subjects go from complete to nearly empty. A total of 82.0 loses its decimals and the
// grade " 3 " its blanks; a subject without a name becomes "Subject", one without a status
// "pending", and a null or absent total or grade "-".
TEST(ReportsOverview, SubjectLinesGiveTheirNameStatusTotalAndGrade) {
    const QJsonObject report = json(R"({"subjects": [
        {"subject": {"name": "English"}, "status": "approved", "total_score": 82.0, "grade": "1"},
        {"subject": {"name": "Science"}, "status": "calculated", "total_score": 64.56,
         "grade": " 3 "},
        {"subject": {}, "total_score": null},
        {"subject": {"name": "Art"}, "status": "not_created"}]})");
    const QList<overview::SubjectLine> lines = overview::subjectLines(report);
    // This has to stop the test on a mismatch, because the loop below runs to lines.size() and
    // would read past the four entries of shown if there were more lines.
    ASSERT_EQ(lines.size(), 4);
    const QStringList shown[] = {
        {"English", "approved", "82 · 1"},
        {"Science", "calculated", "64.56 · 3"},
        {"Subject", "pending", "- · -"},
        {"Art", "not_created", "- · -"},
    };
    for (int i = 0; i < lines.size(); ++i)
        EXPECT_EQ((QStringList{lines[i].name, lines[i].status, lines[i].result}), shown[i]) << i;
    // A null list gives no lines at all, not one line of fallbacks.
    EXPECT_TRUE(overview::subjectLines(json(R"({"subjects": null})")).isEmpty());
}

// The current term t2 stands second on purpose: picking it proves that the year's flag is used and
// not just the position, and picking it over t1, whose year is also current, proves that list
// order settles a tie.
TEST(ReportsOverview, TheTermShownIsTheChosenOneThenACurrentYearsThenTheFirst) {
    const QJsonArray terms = rows(R"([
        {"id": "t3", "name": "Term 3", "academic_years": {"name": "2027/2028", "is_current": false}},
        {"id": "t2", "name": "Term 2", "academic_years": {"name": "2026/2027", "is_current": true}},
        {"id": "t1", "name": "Term 1", "academic_years": {"name": "2026/2027", "is_current": true}}
    ])");
    // Neither row has a current year, one through an empty object and one through no object, so
    // the choice falls to the first id, "a".
    const QJsonArray noneCurrent = rows(R"([{"id": "a", "academic_years": {}}, {"id": "b"}])");
    const struct {
        QJsonArray terms;
        std::optional<QString> chosen;
        std::optional<QString> shown;
    } cases[] = {
        {terms, QStringLiteral("t1"), QStringLiteral("t1")},
        {terms, std::nullopt, QStringLiteral("t2")},
        {terms, QStringLiteral("gone"), QStringLiteral("t2")},
        {noneCurrent, QStringLiteral("gone"), QStringLiteral("a")},
        {QJsonArray(), QStringLiteral("t1"), std::nullopt},
    };
    // The results are optionals, so an empty list must give no term at all, even when one was
    // chosen; an empty string would not match.
    for (const auto& [list, chosen, shown] : cases)
        EXPECT_EQ(overview::preferredTerm(list, chosen), shown)
            << chosen.value_or("none").toStdString();

    EXPECT_EQ(overview::termLabel(terms.at(1).toObject()), QStringLiteral("2026/2027 · Term 2"));
    // Without a year the separator stays, so the label begins with a blank.
    EXPECT_EQ(overview::termLabel(json(R"({"name": "Term 1"})")), QStringLiteral(" · Term 1"));
}

// A choice that is no longer listed, or a null string, gives way to the first learner.
TEST(ReportsOverview, TheLearnerShownIsTheChosenOneWhileListedElseTheFirst) {
    const QJsonArray learners = rows(R"([
        {"student_id": "a", "students": {"id": "a", "full_name": "Akua Boateng"}},
        {"student_id": "b", "students": {"id": "b", "full_name": "Ama Owusu"}}])");
    // These rows lack student_id. The choice "b" can be found only through the nested students
    // object, and with no choice the first row's missing id gives no learner: the search does not
    // go on to "b".
    const QJsonArray firstWithoutId = rows(R"([{"students": {"full_name": "No Id"}},
        {"students": {"id": "b"}}])");
    const struct {
        QJsonArray learners;
        std::optional<QString> chosen;
        std::optional<QString> shown;
    } cases[] = {
        {learners, QStringLiteral("b"), QStringLiteral("b")},
        {learners, QStringLiteral("gone"), QStringLiteral("a")},
        {learners, QString(), QStringLiteral("a")},
        {firstWithoutId, std::nullopt, std::nullopt},
        {firstWithoutId, QStringLiteral("b"), QStringLiteral("b")},
        {QJsonArray(), QStringLiteral("a"), std::nullopt},
    };
    for (const auto& [list, chosen, shown] : cases)
        EXPECT_EQ(overview::preferredLearner(list, chosen), shown)
            << chosen.value_or("none").toStdString();
    // A learner without a full_name gets an empty label, with no placeholder.
    EXPECT_EQ(overview::learnerLabel(firstWithoutId.at(1).toObject()), QString());
}

} // namespace
} // namespace velmora::test
