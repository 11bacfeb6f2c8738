#pragma once

#include <QColor>
#include <QIcon>
#include <QString>

class QLabel;

// Icons by name from the Material Design icon font compiled into the application
// (fonts-material-design-icons-iconfont): "dashboard", "logout", "visibility_off", ... The names
// are the font's own; a name it does not have gives a null icon.
namespace velmora::app::theme {

bool hasIcon(const QString& name);
// The icon drawn in colour at any size; fainter when disabled.
QIcon icon(const QString& name, const QColor& colour);
// A label showing the icon at size pixels, centred in a box of boxSize pixels (size when 0), for
// example on a tile that a surface colours.
QLabel* iconLabel(const QString& name, const QColor& colour, int size = 22, int boxSize = 0);

} // namespace velmora::app::theme
