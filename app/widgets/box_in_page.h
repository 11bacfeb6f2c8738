#pragma once

class QScrollArea;
class QWidget;

namespace velmora::app {

// A box of a fixed height in a page that scrolls, whose lists scroll inside it (a table that
// scrolls both ways, a tab's list, a register): it stands height pixels high, or less where the
// page's window is shorter, so that the page can always show it whole, with its scroll bars clear
// of the floating help button. Whenever the user moves the focus into it by the keyboard while the
// page shows only part of it, the page scrolls it into view whole. The wheel over it that finds
// it cut by the window's edge on the side it turns towards first scrolls the page, a turn's worth
// at a time, until the box stands in view (as much of it as the window holds), and only then its
// lists while they can go that way, and then the page again, as over any list: no list scrolls
// through a slit of itself. A click into it scrolls nothing (focus_reveal.h): it acts on what the
// user clicked, where it stands.
void standInPage(QWidget* box, int height);

// Whether widget is, or stands in, such a box.
bool standsInPage(const QWidget* widget);

// Scrolls the page so that the box widget stands in comes into view whole (nothing when it
// stands in none).
void bringBoxIntoView(QWidget* widget);

// Scrolls list, which scrolls in a box in a page, so that row (one of its rows, built) stands whole
// in the part of the list that the page's window shows, the page itself staying where the user
// has it: a row the page itself just wrote, which the user looks for where the list is in sight.
// Nothing moves for a list out of sight.
void bringRowIntoSight(QScrollArea* list, QWidget* row);

} // namespace velmora::app
