#pragma once

class QWidget;

namespace velmora::app {

// A field inside a scrolling page (a dropdown, a spin box) that the mouse wheel passes over
// while the page scrolls: the wheel changes it only once it has the keyboard focus, and a click
// or Tab gives it that; otherwise the wheel scrolls the page.
void keepWheelForScrolling(QWidget* field);

} // namespace velmora::app
