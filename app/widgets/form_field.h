#pragma once

#include <QString>

class QLineEdit;
class QWidget;

namespace velmora::app {

// A form control under its caption. The caption also names the control (its accessible name),
// so that a field is found by what the user reads above it.
QWidget* captioned(const QString& caption, QWidget* control);
// A text field named caption.
QLineEdit* textField(const QString& caption, const QString& hint = {});

} // namespace velmora::app
