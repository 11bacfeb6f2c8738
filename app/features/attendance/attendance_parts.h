#pragma once

#include "app/core/attendance/term_summary.h"

#include <QList>
#include <QString>

class QLabel;
class QWidget;

// The small parts of the attendance page.
namespace velmora::app::attendance_parts {

// The value of one statistic of the day, in heavy weight.
QLabel* statValue();
// One statistic of the day: its icon, the label followed by ": ", and the value.
QWidget* statChip(const QString& label, QLabel* value, const QString& iconName);
// A quiet line in place of a list that has nothing to show.
QLabel* emptyLine(const QString& text);
// The term summary as a table: "Learner", "Attended", "Absent", "Recorded days" and "Rate".
QWidget* summaryTable(const QList<attendance::LearnerTerm>& summary);

} // namespace velmora::app::attendance_parts
