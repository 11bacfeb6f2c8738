#pragma once

class QWidget;

namespace velmora::app {

// A box of a fixed height in a page that scrolls, whose lists scroll inside it (a table that
// scrolls both ways, a tab's list, a register): it stands height pixels high, or less where the
// page's window is shorter, so that the page can always show it whole, with its scroll bars clear
// of the floating help button. Whenever the user moves the focus into it by the keyboard while the
// page shows only part of it, the page scrolls it into view whole. The wheel over it scrolls its
// lists while they can go that way and then the page, as over any list, and never moves the page
// to the box; a click into it scrolls nothing (focus_reveal.h): it acts on what the user clicked,
// where it stands.
void standInPage(QWidget* box, int height);

// Whether widget is, or stands in, such a box.
bool standsInPage(const QWidget* widget);

// Scrolls the page so that the box widget stands in comes into view whole (nothing when it
// stands in none): after the page itself showed something in the box, a row just written.
void bringBoxIntoView(QWidget* widget);

} // namespace velmora::app
