// The promotion plan's rules without a backend: source groups and the scope, the class defaults,
// a learner set apart from the class, and the decision rows sent for review.
#include "app/core/term/promotion_plan.h"

#include <QJsonArray>
#include <QJsonObject>
#include <gtest/gtest.h>

namespace velmora::app {
namespace {

QJsonObject schoolClass(const char* id, const char* name, int level, bool active = true) {
    return {{QStringLiteral("id"), QString::fromLatin1(id)},
            {QStringLiteral("name"), QString::fromLatin1(name)},
            {QStringLiteral("level"), level},
            {QStringLiteral("active"), active}};
}

QJsonObject enrolment(const char* student, const char* classId) {
    return {{QStringLiteral("student_id"), QString::fromLatin1(student)},
            {QStringLiteral("class_id"), QString::fromLatin1(classId)}};
}

// Classes as the school lists them (level descending, then name descending): two active Basic 9
// classes, an archived Basic 8 next to an active one, Basic 7, and Basic 5 with no Basic 6.
// Learners: a7, b7 in Basic 7; c8 in Basic 8 Gold; d8 in the archived Basic 8 Old; e9 in Basic 9
// A; f5 in Basic 5; g? in a class the school no longer lists.
term::PromotionPlan sample() {
    term::PromotionPlan plan;
    plan.years = QJsonArray{QJsonObject{{QStringLiteral("id"), QStringLiteral("y2")},
                                        {QStringLiteral("name"), QStringLiteral("2027/2028")}},
                            QJsonObject{{QStringLiteral("id"), QStringLiteral("y1")},
                                        {QStringLiteral("name"), QStringLiteral("2026/2027")},
                                        {QStringLiteral("is_current"), true}}};
    plan.schoolClasses = QJsonArray{schoolClass("9b", "Basic 9 B", 9),
                                    schoolClass("9a", "Basic 9 A", 9),
                                    schoolClass("8old", "Basic 8 Old", 8, false),
                                    schoolClass("8g", "Basic 8 Gold", 8),
                                    schoolClass("7", "Basic 7", 7),
                                    schoolClass("5", "Basic 5", 5)};
    plan.enrolments =
        QJsonArray{enrolment("a7", "7"),    enrolment("c8", "8g"), enrolment("b7", "7"),
                   enrolment("d8", "8old"), enrolment("e9", "9a"), enrolment("f5", "5"),
                   enrolment("g?", "gone")};
    plan.sourceYearId = QStringLiteral("y1");
    plan.targetYearId = QStringLiteral("y2");
    plan.initializeMappings();
    plan.chooseInitialClass();
    return plan;
}

QString target(const term::PromotionPlan& plan, const QJsonObject& row) {
    return plan.effectiveTarget(row).value_or(QStringLiteral("none"));
}

TEST(PromotionPlan, GroupsListTheSourceClassesByLevelAndNameAndLeaveUnknownClassesOut) {
    term::PromotionPlan plan = sample();
    QStringList groups;
    for (const term::SourceGroup& group : plan.allSourceGroups())
        groups.append(group.name + QLatin1Char('=') + QString::number(group.count));
    EXPECT_EQ(groups.join(QStringLiteral(", ")),
              QStringLiteral("Basic 5=1, Basic 7=2, Basic 8 Gold=1, Basic 8 Old=1, Basic 9 A=1"));
    // Several classes: nothing is chosen until the administrator picks one.
    EXPECT_EQ(plan.sourceClassId, std::nullopt);
    EXPECT_TRUE(plan.selectedEnrolments().isEmpty());
    EXPECT_EQ(plan.scopeName(), QStringLiteral("Choose a source class"));

    plan.sourceClassId = QStringLiteral("7");
    EXPECT_EQ(plan.selectedEnrolments().size(), 2);
    EXPECT_EQ(plan.scopeName(), QStringLiteral("Basic 7"));
    plan.sourceClassId = term::PromotionPlan::allClasses;
    EXPECT_EQ(plan.selectedEnrolments().size(), 7); // the learner of the unknown class too
    EXPECT_EQ(plan.scopeName(), QStringLiteral("All source classes"));

    term::PromotionPlan single;
    single.schoolClasses = plan.schoolClasses;
    single.enrolments = QJsonArray{enrolment("a7", "7")};
    single.chooseInitialClass();
    EXPECT_EQ(single.sourceClassId, QStringLiteral("7"));
}

TEST(PromotionPlan, ClassDefaultsFollowTheLevel) {
    const term::PromotionPlan plan = sample();
    struct Case {
        const char* classId;
        const char* decision;
        const char* target;
    };
    for (const Case& c : {
             Case{"7", "promote", "8g"},     // the archived Basic 8 is never a destination
             Case{"8g", "promote", "9b"},    // the first active Basic 9 in the school's order
             Case{"8old", "promote", "9b"},  // an archived class still has learners to move
             Case{"9a", "complete", "none"}, // Basic 9 completes basic school
             Case{"5", "promote", "none"},   // no Basic 6 to go to
             Case{"gone", "promote", "none"} // not among the school's classes
         }) {
        const QString classId = QString::fromLatin1(c.classId);
        EXPECT_EQ(plan.classDecision(classId), QString::fromLatin1(c.decision)) << c.classId;
        EXPECT_EQ(plan.classTarget(classId).value_or(QStringLiteral("none")),
                  QString::fromLatin1(c.target))
            << c.classId;
    }
    QStringList basic9;
    for (const QJsonValue& row :
         plan.destinations(QStringLiteral("8g"), 8, QStringLiteral("promote")))
        basic9.append(row.toObject().value(QStringLiteral("id")).toString());
    EXPECT_EQ(basic9, QStringList({QStringLiteral("9b"), QStringLiteral("9a")}));
    EXPECT_TRUE(plan.destinations(QStringLiteral("8old"), 8, QStringLiteral("repeat")).isEmpty());
}

TEST(PromotionPlan, ALearnerSetApartCountsUntilTheClassDecisionChanges) {
    term::PromotionPlan plan = sample();
    plan.sourceClassId = QStringLiteral("7");
    const QJsonObject a7 = enrolment("a7", "7");
    const QJsonObject b7 = enrolment("b7", "7");
    plan.setClassTarget(QStringLiteral("7"), QStringLiteral("8old"));

    plan.setLearnerDecision(a7, 7, QStringLiteral("repeat"));
    EXPECT_EQ(plan.effectiveDecision(a7), QStringLiteral("repeat"));
    EXPECT_EQ(target(plan, a7), QStringLiteral("7"));
    EXPECT_EQ(target(plan, b7), QStringLiteral("8old")); // still the class's destination
    EXPECT_EQ(plan.count(QStringLiteral("promote")), 1);
    EXPECT_EQ(plan.count(QStringLiteral("repeat")), 1);
    EXPECT_EQ(plan.overrideCount(), 1);

    // Back to promote: the default next class, not the class row's choice.
    plan.setLearnerDecision(a7, 7, QStringLiteral("promote"));
    EXPECT_EQ(target(plan, a7), QStringLiteral("8g"));
    // Another destination keeps the decision.
    plan.setLearnerTarget(b7, QStringLiteral("8g"));
    EXPECT_EQ(plan.effectiveDecision(b7), QStringLiteral("promote"));
    EXPECT_EQ(plan.overridesIn(QStringLiteral("7")), 2);

    plan.setClassDecision(QStringLiteral("7"), 7, QStringLiteral("repeat"));
    EXPECT_EQ(plan.overridesIn(QStringLiteral("7")), 0);
    EXPECT_EQ(target(plan, a7), QStringLiteral("7"));
    plan.setClassDecision(QStringLiteral("7"), 7, QStringLiteral("promote"));
    EXPECT_EQ(target(plan, b7), QStringLiteral("8g")); // the default, not the earlier "8old"
}

TEST(PromotionPlan, DecisionRowsHoldOnlyTheLearnersInScopeInTheirOrder) {
    term::PromotionPlan plan = sample();
    plan.sourceClassId = term::PromotionPlan::allClasses;
    plan.setLearnerDecision(enrolment("e9", "9a"), 9, QStringLiteral("repeat"));
    QStringList rows;
    for (const QJsonValue& value : plan.decisionRows()) {
        const QJsonObject row = value.toObject();
        EXPECT_EQ(row.keys().size(), 4);
        rows.append(row.value(QStringLiteral("student_id")).toString() + QLatin1Char(':') +
                    row.value(QStringLiteral("decision")).toString() + QLatin1Char('>') +
                    (row.value(QStringLiteral("to_class_id")).isNull()
                         ? QStringLiteral("null")
                         : row.value(QStringLiteral("to_class_id")).toString()));
    }
    EXPECT_EQ(rows.join(QLatin1Char(' ')),
              QStringLiteral("a7:promote>8g c8:promote>9b b7:promote>8g d8:promote>9b "
                             "e9:repeat>9a f5:promote>null g?:promote>null"));

    plan.sourceClassId = QStringLiteral("9a");
    EXPECT_EQ(plan.decisionRows().size(), 1);
}

TEST(PromotionPlan, ANewSourceYearForgetsTheScopeAndEveryDecision) {
    term::PromotionPlan plan = sample();
    plan.sourceClassId = QStringLiteral("7");
    plan.setLearnerDecision(enrolment("a7", "7"), 7, QStringLiteral("repeat"));
    plan.clearPlan();
    EXPECT_EQ(plan.sourceClassId, std::nullopt);
    EXPECT_TRUE(plan.allSourceGroups().isEmpty());
    plan.enrolments = QJsonArray{enrolment("a7", "7")};
    plan.initializeMappings();
    EXPECT_EQ(plan.effectiveDecision(enrolment("a7", "7")), QStringLiteral("promote"));
    EXPECT_FALSE(plan.isOverridden(enrolment("a7", "7")));
}

} // namespace
} // namespace velmora::app
