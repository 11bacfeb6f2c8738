#pragma once

#include "app/widgets/page/breakpoints.h"

namespace velmora::app::responsive {

// Windows at least this wide use the wide layouts (sidebars, side-by-side fields).
inline constexpr int wideBreakpoint = breakpoint::wide;

inline bool isWide(int width) {
    return width >= wideBreakpoint;
}

// The corner of the window the shell's floating help button stands in (56 high, 20 from the
// window's corner), and the room a page leaves below its last section. The shell keeps its page
// area out of the corner; only an area that still reaches into it keeps this room clear
// (bring_into_view.h, box_in_page.h).
inline constexpr int floatingButtonRoom = 88;

// The width of a panel of at most maxWidth inside an area, keeping margin free on each side.
inline int panelWidth(int areaWidth, int maxWidth, int margin = 24) {
    const int available = areaWidth - 2 * margin;
    return available < 0 ? 0 : (available < maxWidth ? available : maxWidth);
}

// How many columns of at least minColumnWidth fit into width (at least 1, at most maxColumns).
inline int columnCount(int width, int minColumnWidth, int maxColumns) {
    const int fit = minColumnWidth > 0 ? width / minColumnWidth : 1;
    return fit < 1 ? 1 : (fit > maxColumns ? maxColumns : fit);
}

} // namespace velmora::app::responsive
