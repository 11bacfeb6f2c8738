// What the teachers page shows of assignments, and the grid's order.
#include "app/core/staff/teacher_rules.h"

#include <gtest/gtest.h>

using namespace velmora::app;

// Checks the texts, keys and orders that the teacher_rules functions derive from plain JSON rows,
// with no client or backend behind them. The first test passes one shared array of assignments to
// the naming, counting and key functions, so a row can matter to one of them and not to another.
// The second copies the names of the sorted rows into a list and compares the whole order.
TEST(TeacherRules, ATeachersSubjectsAreNamedOnceAcrossClassesAndYears) {
    const QJsonArray assignments = {QJsonObject{{"teacher_user_id", "t1"},
                                                {"class_id", "c1"},
                                                {"subject_id", "s1"},
                                                {"academic_year_id", "y1"},
                                                {"subjects", QJsonObject{{"name", "Science"}}}},
                                    QJsonObject{{"teacher_user_id", "t1"},
                                                {"class_id", "c2"},
                                                {"subject_id", "s1"},
                                                {"academic_year_id", "y2"},
                                                {"subjects", QJsonObject{{"name", "Science"}}}},
                                    QJsonObject{{"teacher_user_id", "t1"},
                                                {"class_id", "c2"},
                                                {"subject_id", "s2"},
                                                {"academic_year_id", "y2"},
                                                {"subjects", QJsonObject{{"name", "English"}}}},
                                    QJsonObject{{"teacher_user_id", "t2"},
                                                {"class_id", "c1"},
                                                {"subject_id", "s3"},
                                                {"academic_year_id", "y1"},
                                                {"subjects", QJsonObject{}}}};
    // s1 occurs in two classes and two years but gives one name. English comes first although its
    // row is the last of t1's, so the names are sorted and not kept in row order.
    EXPECT_EQ(staff::teacher_rules::subjectNames("t1", assignments),
              QStringLiteral("English • Science"));
    // Rows are counted here, not distinct subjects: three rows against the two names above.
    EXPECT_EQ(staff::teacher_rules::assignmentCount("t1", assignments), 3);
    // t2 has a row whose subject carries no name, while t3 has no row at all; both end in the same
    // text.
    EXPECT_EQ(staff::teacher_rules::subjectNames("t2", assignments),
              QStringLiteral("No teaching assignments"));
    EXPECT_EQ(staff::teacher_rules::subjectNames("t3", assignments),
              QStringLiteral("No teaching assignments"));
    EXPECT_EQ(staff::teacher_rules::assignmentBadge(1), QStringLiteral("1 assignment"));
    EXPECT_EQ(staff::teacher_rules::assignmentBadge(2), QStringLiteral("2 assignments"));
    // The y1 row is dropped, and each y2 row gives its class and subject joined by "::".
    EXPECT_EQ(staff::teacher_rules::savedKeys(assignments, "t1", "y2"),
              QList<QString>({"c2::s1", "c2::s2"}));
    // An empty year matches no row; it does not stand for all years.
    EXPECT_TRUE(staff::teacher_rules::savedKeys(assignments, "t1", "").isEmpty());
    EXPECT_EQ(staff::teacher_rules::savedReport(1),
              QStringLiteral("1 teaching assignment saved successfully."));
    // Zero takes the plural, so the singular is kept for exactly one.
    EXPECT_EQ(staff::teacher_rules::savedReport(0),
              QStringLiteral("0 teaching assignments saved successfully."));
    EXPECT_EQ(staff::teacher_rules::roleLabel({{"role", "class_teacher"}}),
              QStringLiteral("class teacher"));
    EXPECT_EQ(staff::teacher_rules::roleLabel({}), QStringLiteral("teacher"));
}

TEST(TeacherRules, TheGridRunsByLevelWithClassesWithoutALevelLast) {
    const QJsonArray classes = {QJsonObject{{"name", "Club"}},
                                QJsonObject{{"name", "Basic 9"}, {"level", 9}},
                                QJsonObject{{"name", "B2 Gold"}, {"level", 2}},
                                QJsonObject{{"name", "B2 Blue"}, {"level", 2}}};
    QStringList order;
    for (const QJsonObject& row : staff::teacher_rules::gridClasses(classes))
        order.append(row.value("name").toString());
    // Level 2 comes before 9, and the two classes of level 2 are ordered by name, Blue before
    // Gold, against their input order.
    EXPECT_EQ(order, QStringList({"B2 Blue", "B2 Gold", "Basic 9", "Club"}));

    const QJsonArray subjects = {QJsonObject{{"name", "science"}}, QJsonObject{},
                                 QJsonObject{{"name", "Science"}}};
    // The list still holds the class names, which would otherwise precede the subjects.
    order.clear();
    for (const QJsonObject& row : staff::teacher_rules::gridSubjects(subjects))
        order.append(row.value("name").toString());
    // The subject without a name sorts as empty text, ahead of the others.
    EXPECT_EQ(order, QStringList({"", "Science", "science"})); // by character codes
}
