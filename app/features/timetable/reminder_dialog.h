#pragma once

#include "app/core/timetable/timetable_rules.h"

#include <QCoro/QCoroTask>
#include <optional>

class QWidget;

namespace velmora::app {

// "Lesson reminders": whether assigned teachers are reminded, how many minutes before the
// lesson (0 to 60) and the school's timezone; answers the values (the timezone trimmed) when
// "Save reminders" closes it, none otherwise.
QCoro::Task<std::optional<timetable::ReminderSettings>>
askReminderSettings(QWidget* parent, timetable::ReminderSettings settings);

} // namespace velmora::app
