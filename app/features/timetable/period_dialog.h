#pragma once

#include "app/core/timetable/timetable_rules.h"

#include <QCoro/QCoroTask>
#include <QJsonArray>
#include <optional>

class QWidget;

namespace velmora::app {

// What the period editor chooses from: the year shown on the page with its terms, and the
// school's classes, subjects and teachers.
struct PeriodChoices {
    QString yearName;
    QJsonArray terms;
    QJsonArray classes;
    QJsonArray subjects;
    QJsonArray teachers;
};

// "Add timetable period" or "Edit timetable period", starting from draft; answers the values
// when "Create" or "Save changes" closes it, none when it is cancelled.
QCoro::Task<std::optional<timetable::PeriodDraft>>
askPeriod(QWidget* parent, bool isNew, PeriodChoices choices, timetable::PeriodDraft draft);

} // namespace velmora::app
