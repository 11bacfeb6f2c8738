#pragma once

class QWidget;

namespace velmora::app {

class DialogBase;

namespace staff_hr {

// The width of a dialog's content: width when the window is wider than above, else what the
// window leaves inside the dialog's margins.
int dialogContentWidth(const QWidget* anywhere, int width, int above);
// Places form as the dialog's content, width pixels wide, scrolling when the window is too low
// for all of it.
void setScrollingContent(DialogBase* dialog, QWidget* form, int width);

} // namespace staff_hr
} // namespace velmora::app
