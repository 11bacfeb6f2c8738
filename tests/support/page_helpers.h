#pragma once

#include <QString>
#include <QStringList>

class QComboBox;
class QLineEdit;
class QPushButton;
class QWidget;

namespace velmora::test {

// The text field a user knows by its label (placeholder or caption).
QLineEdit* fieldLabelled(QWidget* root, const QString& label);
// Types into the labelled field as a user would, replacing what it held.
void typeInto(QWidget* root, const QString& label, const QString& text);
// The visible push button showing exactly this text.
QPushButton* buttonShowing(QWidget* root, const QString& text);

// The visible drop-down a user knows by its label.
QComboBox* dropDownLabelled(QWidget* root, const QString& label);
// The options its list shows, in order.
QStringList optionsOf(QWidget* root, const QString& label);
// Opens the labelled drop-down and clicks the option showing exactly this text, as a user would.
// False when the drop-down is missing or disabled or has no such option.
bool chooseOption(QWidget* root, const QString& label, const QString& option);

} // namespace velmora::test
