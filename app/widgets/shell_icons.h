#pragma once

#include <QIcon>

namespace velmora::app::shell_icons {

// Line icons of the workspace frame, drawn in the given colour.
QIcon menu(const QColor& colour);
QIcon bell(const QColor& colour);
QIcon person(const QColor& colour);
QIcon signOut(const QColor& colour);
QIcon help(const QColor& colour);
QIcon block(const QColor& colour);

} // namespace velmora::app::shell_icons
