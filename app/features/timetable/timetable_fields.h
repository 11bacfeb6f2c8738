#pragma once

#include <QJsonArray>
#include <QString>

class QComboBox;
class QWidget;

// The fields the timetable page and its dialogs share.
namespace velmora::app::timetable_fields {

// A drop-down known by label.
QComboBox* choiceBox(const QString& label);
// One item per row: its nameKey shown, its id kept.
void addRows(QComboBox* box, const QJsonArray& rows, const QString& nameKey);
// Chooses the item whose id is id, when there is one.
void select(QComboBox* box, const QString& id);
// Two fields side by side, one above the other when the pair is narrow.
QWidget* pair(QWidget* first, QWidget* second);

} // namespace velmora::app::timetable_fields
