#pragma once

#include "app/widgets/page_submit.h"

#include <QJsonObject>
#include <QWidget>
#include <functional>

namespace velmora::app {

// One timetable period: its times and status, subject, class, teacher, room and term; with
// "Edit period" and "Delete period" when the actions are given.
class TimetableLessonCard : public QWidget {
    Q_OBJECT
public:
    TimetableLessonCard(const QJsonObject& entry, PressWork onEdit = {}, PressWork onDelete = {},
                        QWidget* parent = nullptr);
};

} // namespace velmora::app
