#pragma once

#include "app/core/assessment/assessments_rules.h"

#include <QJsonArray>
#include <QString>
#include <optional>

class QComboBox;
class QWidget;

// The form parts that the assessment dialogs share.
namespace velmora::app::assessments_fields {

// A drop-down that cuts long items with an ellipsis instead of widening its dialog.
QComboBox* dropDown();
// A drop-down of the choices, showing the one stored as selected; a stored value that no choice
// holds is offered as it stands, so that saving writes it back unchanged.
QComboBox* choiceBox(const QList<assessment::assessments_rules::Choice>& choices,
                     const QString& selected);
// Fills the drop-down with one item per row: its name (the given key) and its id as the value.
void fillRows(QComboBox* box, const QJsonArray& rows,
              const QString& nameKey = QStringLiteral("name"));
// The value of the item shown; none when nothing is shown.
std::optional<QString> chosenValue(const QComboBox* box);
// The content inside a frameless vertical scroll area, at most maxHeight high.
QWidget* scrolling(QWidget* content, int maxHeight);

} // namespace velmora::app::assessments_fields
