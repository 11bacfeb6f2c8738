/*
 * Turns a status map into the ordered list of set-up steps a new school works through. A fixed
 * table supplies key, texts and route for each step, and the map only decides whether the step is
 * done, so keys in the map that the table lacks have no effect.
 */
#include "app/core/school/school_setup_progress.h"

#include "app/core/routing/paths.h"

namespace velmora::app::school {

namespace {

struct StepText {
    const char* key;
    const char* title;
    const char* description;
    QLatin1StringView route;
};

// The order here is the order of the result. Each key must match the status map's spelling
// exactly, or its step stays open.
const StepText kSteps[] = {
    {"year", "Academic year", "Choose the current academic year.", paths::settings},
    {"terms", "Three terms", "Check the dates for Term 1, Term 2 and Term 3.", paths::settings},
    {"classes", "Classes", "Add the Basic 2–9 classes your school uses.", paths::classes},
    {"subjects", "Subjects", "Select the subjects taught in your school.", paths::subjects},
    {"teachers", "Teacher accounts", "Invite teachers and let them accept their invitations.",
     paths::teachers},
    {"students", "Learner records", "Add learners and enrol them in their classes.",
     paths::students},
    {"assignments", "Teaching assignments",
     "Assign teachers to classes and subjects for the current year.", paths::assignments},
    {"assessments", "Assessment periods",
     "Create assessment periods for the current academic year.", paths::assessments},
    {"first_report", "First approved report",
     "Complete marks, submit for approval, then preview and download a report.", paths::reportCard},
};

} // namespace

QList<SchoolSetupStep> schoolSetupSteps(const QVariantMap& status) {
    QList<SchoolSetupStep> steps;
    for (const StepText& step : kSteps) {
        const QVariant value = status.value(QString::fromUtf8(step.key));
        // The type is checked first because QVariant::toBool would also turn the text "true" or
        // the number 1 into true. A missing key gives an invalid variant, which fails the same
        // check.
        const bool done = value.typeId() == QMetaType::Bool && value.toBool();
        steps.append(
            {QString::fromUtf8(step.title), QString::fromUtf8(step.description), step.route, done});
    }
    return steps;
}

} // namespace velmora::app::school
