#pragma once

#include <optional>
#include <windows.h>

namespace velmora::win {

// Whether the user's app theme asks for a dark title bar: the DWORD "AppsUseLightTheme" of the
// current user, 0 meaning dark. Nullopt when the value is missing or not a DWORD.
std::optional<bool> DarkTitleBarWanted();

// Gives the window's title bar the colour scheme of the user's app theme; leaves it unchanged
// when the theme cannot be read.
void ApplyTitleBarTheme(HWND window);

} // namespace velmora::win
