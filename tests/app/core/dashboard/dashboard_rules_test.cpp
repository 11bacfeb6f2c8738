// What the staff dashboard computes from its rows: the set-up checks,
// the teacher's distinct classes and subjects, and the texts of assignments and the school.
#include "app/core/dashboard/dashboard_rules.h"

#include <QJsonArray>
#include <QJsonObject>
#include <gtest/gtest.h>

using namespace velmora::app::dashboard;
namespace rules = dashboard_rules;

namespace {

// Pins the functions that turn dashboard rows into set-up checks, counts and display texts, using
// values built in place, with no backend and no sign-in. Most tests are small tables of input and
// expected output, chosen around the points where a result changes: a threshold, a null, a blank
// text, an unknown role. The tests share no state and can run in any order.
TEST(DashboardRulesTest, TheTermsCheckNeedsThreeDatedTerms) {
    // The values sit on both sides of the limit: 2 terms are too few and 3 are enough, while 4
    // shows that the rule is "at least three" and not "exactly three".
    for (const auto& [dated, done] : {std::pair{0, false}, {2, false}, {3, true}, {4, true}}) {
        rules::SetupFacts facts;
        facts.datedTerms = dated;
        EXPECT_EQ(rules::setupStatus(facts).value(QStringLiteral("terms")).toBool(), done) << dated;
    }
}

TEST(DashboardRulesTest, TheSetupMapHoldsEightChecksAndNeverTheFirstReport) {
    // The facts are filled in by position, so changing the order of the fields in SetupFacts
    // changes what this line means. The two zeros are what make subjects and assignments false;
    // the 3 just reaches the limit for terms.
    const QVariantMap status = rules::setupStatus({true, 3, 2, 0, 1, 4, 0, 5});
    const QVariantMap expected{
        {QStringLiteral("year"), true},         {QStringLiteral("terms"), true},
        {QStringLiteral("classes"), true},      {QStringLiteral("subjects"), false},
        {QStringLiteral("teachers"), true},     {QStringLiteral("students"), true},
        {QStringLiteral("assignments"), false}, {QStringLiteral("assessments"), true}};
    // Comparing whole maps makes a missing or an additional key fail the test, as well as a wrong
    // value.
    EXPECT_EQ(status, expected);
    EXPECT_FALSE(status.contains(QStringLiteral("first_report")));
}

TEST(DashboardRulesTest, ClassesAndSubjectsAreCountedOnce) {
    // By class_id the rows read b7, b7 and null, which gives 1, since a null is not counted as a
    // class. By subject_id they read math, sci and sci, which gives 2.
    const QJsonArray rows{
        QJsonObject{{"class_id", "b7"}, {"subject_id", "math"}},
        QJsonObject{{"class_id", "b7"}, {"subject_id", "sci"}},
        QJsonObject{{"class_id", QJsonValue::Null}, {"subject_id", "sci"}},
    };
    EXPECT_EQ(rules::distinctCount(rows, QStringLiteral("class_id")), 1);
    EXPECT_EQ(rules::distinctCount(rows, QStringLiteral("subject_id")), 2);
    EXPECT_EQ(rules::distinctCount({}, QStringLiteral("class_id")), 0);
}

TEST(DashboardRulesTest, AssignmentTexts) {
    EXPECT_EQ(rules::assignmentsSubtitle(0),
              QStringLiteral("No classes or subjects have been assigned yet."));
    EXPECT_EQ(rules::assignmentsSubtitle(1), QStringLiteral("1 assignment"));
    EXPECT_EQ(rules::assignmentsSubtitle(12), QStringLiteral("12 assignments"));

    const QJsonObject full{{"classes", QJsonObject{{"name", "Basic 7"}}},
                           {"subjects", QJsonObject{{"name", "Science"}}},
                           {"academic_years", QJsonObject{{"name", "2026/2027"}}}};
    EXPECT_EQ(rules::assignmentClass(full), QStringLiteral("Basic 7"));
    EXPECT_EQ(rules::assignmentDetail(full), QStringLiteral("Science · 2026/2027"));
    // With the class null and the other two keys absent, each name falls back on its own: "Class",
    // "Subject" and an empty year. The separator stays even though nothing follows it.
    const QJsonObject bare{{"classes", QJsonValue::Null}};
    EXPECT_EQ(rules::assignmentClass(bare), QStringLiteral("Class"));
    EXPECT_EQ(rules::assignmentDetail(bare), QStringLiteral("Subject · "));
}

TEST(DashboardRulesTest, TheDistrictLineLeavesOutWhatIsEmpty) {
    // Each part is trimmed before it is judged empty, so two spaces count as nothing and " Ashanti
    // " loses its padding. The dot appears only between two parts that remain.
    const struct {
        QJsonObject school;
        const char* line;
    } cases[]{
        {QJsonObject{{"district", "Kumasi Metro"}, {"region", "Ashanti"}},
         "Kumasi Metro · Ashanti"},
        {QJsonObject{{"district", "  "}, {"region", " Ashanti "}}, "Ashanti"},
        {QJsonObject{{"district", "Kumasi Metro"}, {"region", QJsonValue::Null}}, "Kumasi Metro"},
        {QJsonObject{}, ""},
    };
    // The middle dot takes two bytes in UTF-8, so the expected text has to be read as UTF-8;
    // Latin-1 would turn it into two characters.
    for (const auto& c : cases)
        EXPECT_EQ(rules::districtLine(c.school), QString::fromUtf8(c.line));
}

TEST(DashboardRulesTest, RolesOfTheTwoWorkspaces) {
    // No role belongs to both workspaces, and an empty or unlisted role belongs to neither.
    const struct {
        const char* role;
        bool admin;
        bool teacher;
    } cases[]{{"school_admin", true, false},
              {"platform_admin", true, false},
              {"teacher", false, true},
              {"class_teacher", false, true},
              {"", false, false},
              {"guardian", false, false}};
    for (const auto& c : cases) {
        EXPECT_EQ(rules::isAdmin(QString::fromLatin1(c.role)), c.admin) << c.role;
        EXPECT_EQ(rules::isTeacher(QString::fromLatin1(c.role)), c.teacher) << c.role;
    }
}

} // namespace
