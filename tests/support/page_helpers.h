#pragma once

#include <QString>

class QComboBox;
class QLineEdit;
class QToolButton;
class QPushButton;
class QWidget;

namespace velmora::test {

// The text field a user knows by its label (placeholder or caption).
QLineEdit* fieldLabelled(QWidget* root, const QString& label);
// Types into the labelled field as a user would, replacing what it held.
void typeInto(QWidget* root, const QString& label, const QString& text);
// The visible push button showing exactly this text.
QPushButton* buttonShowing(QWidget* root, const QString& text);

// The visible drop-down a user knows by its caption.
QComboBox* comboLabelled(QWidget* root, const QString& label);
// Chooses the item showing itemText in the labelled drop-down, as a user would. False when there
// is no such drop-down or item.
bool chooseItem(QWidget* root, const QString& label, const QString& itemText);
// The visible tool button with this tooltip on the line (an ancestor of the widget) showing
// lineText; null when there is none.
QToolButton* toolButtonOnLine(QWidget* root, const QString& lineText, const QString& toolTip);
// Picks the entry showing text from the tool button's menu. False when it has no such entry.
bool chooseFromMenu(QToolButton* button, const QString& text);

} // namespace velmora::test
