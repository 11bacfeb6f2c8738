#pragma once

#include <algorithm>
#include <array>

// The widths at which workspace pages change their layout: one set for every page.
namespace velmora::app::breakpoint {

// The sizes of a page, by its width: compact below 600 pixels (phone layouts: one column),
// medium up to 1000, wide from 1000 (the shell shows its sidebar; panels stand side by side).
inline constexpr int compact = 600;
inline constexpr int wide = 1000;

enum class Size { Compact, Medium, Wide };

constexpr Size sizeOf(int width) {
    return width < compact ? Size::Compact : (width < wide ? Size::Medium : Size::Wide);
}

// The widths from which one row of a page stands side by side (below them it stacks) or a panel
// changes: each the narrowest at which that row's parts still fit beside each other. A page names
// its row's width with row(), which refuses at compile time a width that is not in this list, so
// a new width is added here first and the pages share one small set of widths.
inline constexpr std::array rowWidths{360, 520, 540, 560,  compact, 620,  640, 650,
                                      680, 700, 720, 760,  800,     850,  860, 900,
                                      920, 960, 980, wide, 1050,    1100, 1400};

consteval int row(int width) {
    // Throwing while the compiler evaluates the call makes it fail to compile.
    return std::find(rowWidths.begin(), rowWidths.end(), width) != rowWidths.end()
               ? width
               : throw "not one of the page breakpoints";
}

} // namespace velmora::app::breakpoint
