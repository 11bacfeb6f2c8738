#pragma once

#include "app/core/timetable/timetable_rules.h"

#include <QCoro/QCoroTask>
#include <QJsonArray>
#include <functional>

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

// What "Create" or "Save changes" saves the values with; the dialog stays open until it ends and
// shows its refusal.
using SavePeriod = std::function<QCoro::Task<void>(timetable::PeriodDraft)>;

// "Add timetable period" or "Edit timetable period", starting from draft; true once saved.
QCoro::Task<bool> askPeriod(QWidget* parent, bool isNew, PeriodChoices choices,
                            timetable::PeriodDraft draft, SavePeriod save);

} // namespace velmora::app
