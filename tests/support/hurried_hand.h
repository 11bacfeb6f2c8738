#pragma once

class QWidget;

namespace velmora::test {

// Input as a hurried hand gives it, through the window system's way in, so that the application
// sees it as it sees a real mouse: its filters, the focus the wheel may give, and an event that a
// widget ignores going on to its parents.

// One notch of the wheel (towards the user) over the middle of widget.
void wheelOver(QWidget* widget);
// A double click where a user clicks widget.
void doubleClick(QWidget* widget);
// Two clicks where a user clicks widget, too far apart to be a double click but with only the
// events already waiting handled in between: the second comes while what the first started still
// runs.
void clickTwice(QWidget* widget);

} // namespace velmora::test
