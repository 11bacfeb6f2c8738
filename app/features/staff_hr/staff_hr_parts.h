#pragma once

#include "app/core/staff/staff_hr_rules.h"

#include <QList>
#include <QString>

class QComboBox;
class QLabel;
class QToolButton;
class QWidget;

// Pieces the staff HR tabs and dialogs draw with.
namespace velmora::app::staff_hr {

// The round avatar with the name's first letter.
QLabel* avatar(const QString& name);
// A pale pill with a short text, and an icon before it when named.
QWidget* chip(const QString& text, const QString& iconName = {});
// An icon button known by its tooltip.
QToolButton* iconButton(const QString& iconName, const QString& tooltip);

// A drop-down of choices showing current; a value outside the choices is added under its label.
QComboBox* choiceBox(const QList<staff::staff_hr::Choice>& choices, const QString& current);
QString chosenCode(const QComboBox* box);
void showChoice(QComboBox* box, const QString& code);

// A bold name over a quieter line, the name kept to at most two lines when asked.
QWidget* nameBlock(const QString& name, const QString& detail, bool twoLines = false);
// The text of an empty list, centred in the space left.
QWidget* emptyText(const QString& text);
// One entry of a list as it stands in it: on a wide page a row between thin lines (the list draws
// the lines), on a narrow one a card.
QWidget* entryFrame(QWidget* entry, bool wide);

} // namespace velmora::app::staff_hr
