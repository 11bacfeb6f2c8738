#pragma once

#include <QPoint>

class QWidget;

namespace velmora::test {

// Input as a hurried hand gives it, through the window system's way in, so that the application
// sees it as it sees a real mouse: its filters, the focus the wheel may give, and an event that a
// widget ignores going on to its parents.

// Notches of the wheel over the middle of widget: below zero towards the user (down the page),
// above zero away.
void wheelOver(QWidget* widget, int notches = -1);
// Notches of the wheel with the pointer at point of window, whatever stands there now.
void wheelAt(QWidget* window, QPoint point, int notches = -1);
// One click where a user clicks widget: the press, what the application does until its next wait,
// and the release at the same point of the window, wherever the page moved in between.
void clickWhereItStands(QWidget* widget);
// A double click where a user clicks widget.
void doubleClick(QWidget* widget);
// A double click as a hurried hand gives it where a user clicks widget: the second click comes
// within the double-click time of the first, with the events already waiting handled in between,
// as what the first click opened is drawn, and strays from the first by stray. Within the
// double-click distance the window system takes it for a double click; beyond it, for a press of
// its own.
void hurriedDoubleClick(QWidget* widget, QPoint stray = {});
// Two clicks where a user clicks widget, too far apart to be a double click but with only the
// events already waiting handled in between: the second comes while what the first started still
// runs.
void clickTwice(QWidget* widget);

} // namespace velmora::test
