#pragma once

class QAbstractScrollArea;
class QScrollArea;
class QWidget;

namespace velmora::app {

// Scrolls area, as little as it takes, until widget is in sight in it and clear of the shell's
// floating help button. The shell keeps its page area out of the button's corner; where the part
// of the window an area shows still reaches down into it, the corner's height
// (responsive::floatingButtonRoom, less where the area ends above the window's foot) counts as
// out of sight below. A widget in sight stays where it is; one that is not comes in with
// margin room around it, and at least the button's room below it; one taller than the sight shows
// its top. Every scroll of an area to a control the keyboard reaches or a page looks up goes
// through here: QScrollArea::ensureWidgetVisible knows nothing of the button.
//
//   bringIntoView(m_list, entry, 0, 8);     // a staff member looked up, with 8 px around it
void bringIntoView(QScrollArea* area, QWidget* widget, int xmargin = 50, int ymargin = 50);

// How far the viewport of area reaches down into the help button's corner of the window (the
// square of responsive::floatingButtonRoom at the bottom right); 0 where it stays clear of it, as
// a page does in the shell, which keeps the button's room beside or under its page area.
int helpButtonRoomIn(const QAbstractScrollArea* area);

// Brings widget into view in every scroll area that holds it, the innermost first, once the
// layouts waiting to run have placed it: where the focus went by Tab.
void bringIntoViewEverywhere(QWidget* widget);

} // namespace velmora::app
