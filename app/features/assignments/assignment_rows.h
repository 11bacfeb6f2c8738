#pragma once

#include <QJsonObject>
#include <QString>
#include <functional>

class QWidget;

namespace velmora::app::assignment_rows {

// A statistic: its value large, its label under it.
QWidget* statistic(const QString& label, int value);
// One assignment: a row with an avatar (wide) or a bordered card with chips (narrow), with the
// remove button (tooltip "Remove assignment") calling remove.
QWidget* assignmentRow(const QJsonObject& row, bool narrow, std::function<void()> remove);

} // namespace velmora::app::assignment_rows
