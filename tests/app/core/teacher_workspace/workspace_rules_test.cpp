// What the teacher workspace shows: the greeting, the year's assignments and the resources under
// the chosen one.
#include "app/core/teacher_workspace/workspace_rules.h"

#include <gtest/gtest.h>

using namespace velmora::app::teacher_workspace;
namespace rules = workspace_rules;

namespace {

// Feeds small hand-made JSON rows to the workspace rules and compares the text, rows or selection
// they give back, with no backend involved. Assignments are first narrowed to a year, and the
// selection is then settled against that narrowed list. The chosen assignment in turn decides
// which resources are listed, before the search text narrows them further. The row builders keep
// the ids short so that the expected results can be followed by eye.
QJsonObject assignment(const char* id, const char* klass, const char* subject, const char* year) {
    // The nested names are made from the ids: class "7" is named "Basic 7", subject "m" is
    // "Subject m", and the year's id is also its name.
    return {{"id", id},
            {"class_id", klass},
            {"subject_id", subject},
            {"academic_year_id", year},
            {"classes", QJsonObject{{"name", QString("Basic ") + klass}}},
            {"subjects", QJsonObject{{"name", QString("Subject ") + subject}}},
            {"academic_years", QJsonObject{{"name", year}}}};
}

// The class and subject are JSON values so that a case can pass null, which marks a resource as
// not tied to one.
QJsonObject resource(const char* title, QJsonValue klass, QJsonValue subject,
                     const char* content = "") {
    return {{"title", title}, {"content", content}, {"class_id", klass}, {"subject_id", subject}};
}

// Assignments have no title, so their id is listed instead; this lets one helper serve both kinds
// of row.
QStringList titles(const QList<QJsonObject>& rows) {
    QStringList result;
    for (const QJsonObject& row : rows)
        result.append(row.value("title").toString().isEmpty() ? row.value("id").toString()
                                                              : row.value("title").toString());
    return result;
}

} // namespace

TEST(WorkspaceRules, Greeting) {
    // "Teacher" stands in for a missing name only. A name that is present but blank, or a null
    // QString, leaves the greeting ending after the comma and space.
    EXPECT_EQ(rules::greeting(std::nullopt), QStringLiteral("Good morning, Teacher"));
    EXPECT_EQ(rules::greeting(QStringLiteral("  ")), QStringLiteral("Good morning, "));
    EXPECT_EQ(rules::greeting(QString()), QStringLiteral("Good morning, "));
    EXPECT_EQ(rules::greeting(QStringLiteral(" Ama ")), QStringLiteral("Good morning, Ama"));
}

TEST(WorkspaceRules, TheYearsAssignmentsAndTheSelectionKeptAcrossLoads) {
    // a1 and a3 belong to y1 and a2 to y2, so the filter has to skip a row in the middle and keep
    // the order of the others.
    const QJsonArray all{assignment("a1", "7", "m", "y1"), assignment("a2", "8", "m", "y2"),
                         assignment("a3", "7", "s", "y1")};
    EXPECT_EQ(titles(rules::visibleAssignments(all, "y1")), QStringList({"a1", "a3"}));
    // An empty year means no filter, whereas a year that matches nothing gives an empty list.
    EXPECT_EQ(titles(rules::visibleAssignments(all, "")), QStringList({"a1", "a2", "a3"}));
    EXPECT_TRUE(rules::visibleAssignments(all, "y9").isEmpty());
    EXPECT_EQ(rules::assignmentLabel(all.at(0).toObject()),
              QStringLiteral("Basic 7 · Subject m · y1"));
    // Missing names leave their places empty but keep the separators, so the subject stays in the
    // middle.
    EXPECT_EQ(rules::assignmentLabel(QJsonObject{{"subjects", QJsonObject{{"name", "Maths"}}}}),
              QStringLiteral(" · Maths · "));
    EXPECT_EQ(rules::assignmentCount(0), QStringLiteral("0 assignments"));
    EXPECT_EQ(rules::assignmentCount(1), QStringLiteral("1 assignment"));

    // The current year is placed second, so that simply taking the first year would give the wrong
    // answer.
    const QJsonArray years{QJsonObject{{"id", "y2"}, {"is_current", false}},
                           QJsonObject{{"id", "y1"}, {"is_current", true}}};
    // A year already chosen is kept even if it is not the current one. With no choice the current
    // year is taken; a list with none marked current still yields its year, and an empty list
    // gives an empty id.
    EXPECT_EQ(rules::settledYear("", years), QStringLiteral("y1"));
    EXPECT_EQ(rules::settledYear("y2", years), QStringLiteral("y2"));
    EXPECT_EQ(rules::settledYear("", QJsonArray{QJsonObject{{"id", "y2"}}}), QStringLiteral("y2"));
    EXPECT_EQ(rules::settledYear("", QJsonArray{}), QString());

    const QList<QJsonObject> visible = rules::visibleAssignments(all, "y1");
    // a3 is second in the visible list, so getting it back shows that the selection was kept and
    // not reset to the first row.
    EXPECT_EQ(rules::settledAssignment(all.at(2).toObject(), visible)->value("id"), "a3");
    EXPECT_EQ(rules::settledAssignment(all.at(1).toObject(), visible)->value("id"), "a1")
        << "a selection that disappeared falls back to the first visible";
    EXPECT_EQ(rules::settledAssignment(std::nullopt, visible)->value("id"), "a1");
    // With nothing visible there is nothing to fall back to, so even a given selection ends as
    // nullopt.
    EXPECT_EQ(rules::settledAssignment(all.at(0).toObject(), {}), std::nullopt);
}

TEST(WorkspaceRules, ResourcesOfTheAssignmentAndGeneralOnesMatchTheSearch) {
    // The rows cover a full match, a wrong class, a wrong subject, a null class alone, and null
    // for both.
    const QJsonArray resources{
        resource("Fractions", "7", "m", "Halves and Quarters"),
        resource("General notes", QJsonValue(), QJsonValue()),
        resource("Basic 8 maths", "8", "m"),
        resource("Science quiz", "7", "s"),
        resource("Any class maths", QJsonValue(), "m"),
    };
    const QJsonObject basic7Maths = assignment("a1", "7", "m", "y1");
    struct Case {
        std::optional<QJsonObject> assignment;
        QString search;
        QStringList titles;
    };
    // For class 7 and subject m, "Basic 8 maths" fails on class and "Science quiz" on subject,
    // while a null on the resource matches anything. The search is trimmed, ignores case and looks
    // for one unbroken piece of text, so "quarters fractions" finds nothing although both words
    // occur. In the last case the assignment's own class is null, so class is not compared and the
    // class 7 science quiz is listed.
    const QList<Case> cases{
        {basic7Maths, "", {"Fractions", "General notes", "Any class maths"}},
        {std::nullopt,
         "",
         {"Fractions", "General notes", "Basic 8 maths", "Science quiz", "Any class maths"}},
        {basic7Maths, "  quarters ", {"Fractions"}},
        {basic7Maths, "FRACTIONS HALVES", {"Fractions"}}, // title, a space, content
        {basic7Maths, "quarters fractions", {}},
        {basic7Maths, "   ", {"Fractions", "General notes", "Any class maths"}},
        {QJsonObject{{"class_id", QJsonValue()}, {"subject_id", "s"}},
         "",
         {"General notes", "Science quiz"}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(titles(rules::filteredResources(resources, c.assignment, c.search)), c.titles)
            << c.search.toStdString();
}

TEST(WorkspaceRules, ResourceSubtitle) {
    EXPECT_EQ(
        rules::resourceSubtitle(QJsonObject{{"resource_type", "lesson_plan"},
                                            {"classes", QJsonObject{{"name", "Basic 7"}}},
                                            {"subjects", QJsonObject{{"name", "Mathematics"}}}}),
        QStringLiteral("lesson_plan · Basic 7 · Mathematics"));
    // A null class and a subject with an empty name both count as missing and get the general
    // wording.
    EXPECT_EQ(rules::resourceSubtitle(QJsonObject{{"resource_type", "quiz"},
                                                  {"classes", QJsonValue()},
                                                  {"subjects", QJsonObject{{"name", ""}}}}),
              QStringLiteral("quiz · General · All subjects"));
    // The type has no replacement text: without it the subtitle starts with the separator.
    EXPECT_EQ(rules::resourceSubtitle(QJsonObject{}), QStringLiteral(" · General · All subjects"));
}
