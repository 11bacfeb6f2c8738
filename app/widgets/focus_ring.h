#pragma once

class QWidget;

namespace velmora::app {

// Draws the theme's focus ring over widget's edge while widget has the keyboard's focus: for a
// widget that shows none of its own (a list that takes the focus for its keys to scroll it). The
// ring stands over what widget holds and lets the mouse through.
void drawFocusRing(QWidget* widget, int radius = 12);

} // namespace velmora::app
