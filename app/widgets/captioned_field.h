#pragma once

#include <QString>

class QWidget;

namespace velmora::app {

// A form field under its caption, so the caption stays readable while the user types. The field
// takes the caption as its accessible name, by which assistive tools and tests find it.
QWidget* captionedField(const QString& caption, QWidget* field);

} // namespace velmora::app
