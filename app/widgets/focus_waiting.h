#pragma once

class QWidget;

namespace velmora::app {

// The control whose focus waits on holder (keepFocusWaiting in focus_reveal.h) while it is
// disabled or hidden, when holder has the window's focus now; null otherwise.
QWidget* focusWaitingFor(const QWidget* holder);

} // namespace velmora::app
