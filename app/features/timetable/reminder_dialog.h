#pragma once

#include "app/core/timetable/timetable_rules.h"

#include <QCoro/QCoroTask>
#include <functional>

class QWidget;

namespace velmora::app {

// What "Save reminders" saves the values with (the timezone trimmed); the dialog stays open until
// it ends and shows its refusal.
using SaveReminders = std::function<QCoro::Task<void>(timetable::ReminderSettings)>;

// "Lesson reminders": whether assigned teachers are reminded, how many minutes before the
// lesson (0 to 60) and the school's timezone; true once "Save reminders" saved them.
QCoro::Task<bool> askReminderSettings(QWidget* parent, timetable::ReminderSettings settings,
                                      SaveReminders save);

} // namespace velmora::app
