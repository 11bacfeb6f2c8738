#pragma once

#include <QString>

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

} // namespace velmora::test
