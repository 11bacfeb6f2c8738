#pragma once

// The shell's floating help button as the walks of its room see it: where it stands, and which
// of the page's controls it covers.
#include <QRect>
#include <QString>

class QWidget;

namespace velmora::test {

class AppWindow;

// The help button the window's shell shows; null outside the workspace.
QWidget* helpButtonOf(const AppWindow& window);

// The part of rect of widget (in widget's coordinates) that the window shows: cut by widget and
// by every widget holding it; empty when it is scrolled or cut out of sight. In the window's
// coordinates.
QRect shownPart(const QWidget* widget, const QRect& rect);

// A control a user clicks or types into, enabled; the parts of scroll bars and tab bars are not
// (a tab bar counts by its tabs).
bool isControl(const QWidget* widget);

// What a user knows a control by: its kind, and its name or its text.
QString controlName(QWidget* widget);

} // namespace velmora::test
