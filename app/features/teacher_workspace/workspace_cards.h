#pragma once

#include "app/core/teacher_workspace/teaching_tools.h"
#include "app/widgets/page_submit.h"

#include <QJsonObject>
#include <functional>

class QWidget;

namespace velmora::app::workspace_cards {

// One of the teacher's assignments: class, subject and year; the selected one is tinted and
// checked. A click selects it.
QWidget* responsibilityCard(const QJsonObject& assignment, bool selected,
                            std::function<void()> select);
// A teaching tool: its icon, title and description. A click opens it.
QWidget* toolCard(const teacher_workspace::TeachingTool& tool, std::function<void()> open);
// A saved resource's line with its delete button (tooltip "Delete resource").
QWidget* resourceRow(const QJsonObject& resource, PressWork remove);
// Told when the year holds no assignment for the caller.
QWidget* noAssignmentsCard();

} // namespace velmora::app::workspace_cards
