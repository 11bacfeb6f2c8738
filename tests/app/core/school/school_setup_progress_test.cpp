// The nine set-up steps from a status map: order, routes, and which values count as done.
#include "app/core/school/school_setup_progress.h"

#include <gtest/gtest.h>

namespace velmora::test {
namespace {

using app::school::SchoolSetupStep;
using app::school::schoolSetupSteps;

// Runs schoolSetupSteps on different status maps and checks the list it returns: the order, titles
// and routes of the steps, and which of them are done. doneSteps folds the done flags into one
// string, x for done and a dot for not done, in list order. One comparison therefore checks the
// length of the list and the place of each mark together.
QString doneSteps(const QList<SchoolSetupStep>& steps) {
    QString marks;
    for (const SchoolSetupStep& step : steps)
        marks += step.done ? QLatin1Char('x') : QLatin1Char('.');
    return marks;
}

TEST(SchoolSetupSteps, NineStepsInOrderWithTheirScreens) {
    const QList<SchoolSetupStep> steps = schoolSetupSteps({});
    QStringList titles;
    QStringList routes;
    for (const SchoolSetupStep& step : steps) {
        titles.append(step.title);
        routes.append(QString(step.route));
        EXPECT_FALSE(step.description.isEmpty());
    }
    EXPECT_EQ(titles, QStringList({"Academic year", "Three terms", "Classes", "Subjects",
                                   "Teacher accounts", "Learner records", "Teaching assignments",
                                   "Assessment periods", "First approved report"}));
    EXPECT_EQ(routes, QStringList({"/settings", "/settings", "/classes", "/subjects", "/teachers",
                                   "/students", "/assignments", "/assessments", "/report-card"}));
    // Index 2 is Classes, the third entry in the titles above.
    EXPECT_EQ(steps[2].description, QStringLiteral("Add the Basic 2–9 classes your school uses."));
}

// The keys year and students mark the first and sixth places, hence "x....x...". The text "true"
// and the number 1 leave their steps undone although QVariant::toBool() would turn both into true,
// so a loose conversion in the rule fails here. A key that belongs to no step changes nothing.
TEST(SchoolSetupSteps, OnlyTheValueTrueMarksAStepDone) {
    const struct {
        QVariantMap status;
        const char* done;
    } cases[] = {
        {{}, "........."},
        {{{"year", true}, {"students", true}}, "x....x..."},
        {{{"year", QStringLiteral("true")}, {"terms", 1}, {"classes", QVariant()}}, "........."},
        {{{"subjects", false}, {"first_report", true}, {"unknown", true}}, "........x"},
        {{{"year", true},
          {"terms", true},
          {"classes", true},
          {"subjects", true},
          {"teachers", true},
          {"students", true},
          {"assignments", true},
          {"assessments", true},
          {"first_report", true}},
         "xxxxxxxxx"},
    };
    // The keys of the status map are printed on a failure to tell the rows apart.
    for (const auto& [status, done] : cases)
        EXPECT_EQ(doneSteps(schoolSetupSteps(status)), QString::fromLatin1(done))
            << QStringList(status.keys()).join(',').toStdString();
}

} // namespace
} // namespace velmora::test
