#pragma once

#include <QLatin1StringView>
#include <QList>
#include <QString>
#include <QVariantMap>

namespace velmora::app::school {

// One foundation step of a new school: what to do, where, and whether it is done.
struct SchoolSetupStep {
    QString title;
    QString description;
    QLatin1StringView route;
    bool done = false;
};

// The nine foundation steps in their order, each done when its key in status ("year", "terms",
// "classes", "subjects", "teachers", "students", "assignments", "assessments", "first_report")
// holds the value true; a missing key, or any other value (even the text "true"), leaves it open.
QList<SchoolSetupStep> schoolSetupSteps(const QVariantMap& status);

} // namespace velmora::app::school
