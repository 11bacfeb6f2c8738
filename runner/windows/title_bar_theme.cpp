/*
 * Reads the user's light or dark app setting from the registry and passes it to the desktop window
 * manager for one window.
 */
#include "runner/windows/title_bar_theme.h"

#include <dwmapi.h>

namespace velmora::win {

namespace {
constexpr wchar_t kPersonalizeKey[] =
    L"Software\\Microsoft\\Windows\\CurrentVersion\\Themes\\Personalize";
constexpr wchar_t kLightThemeValue[] = L"AppsUseLightTheme";
// DWMWA_USE_IMMERSIVE_DARK_MODE; older SDK headers do not name it.
constexpr DWORD kUseImmersiveDarkMode = 20;
} // namespace

std::optional<bool> DarkTitleBarWanted() {
    DWORD light = 0;
    DWORD size = sizeof light;
    if (RegGetValueW(HKEY_CURRENT_USER, kPersonalizeKey, kLightThemeValue, RRF_RT_REG_DWORD,
                     nullptr, &light, &size) != ERROR_SUCCESS)
        return std::nullopt;
    return light == 0;
}

void ApplyTitleBarTheme(HWND window) {
    const std::optional<bool> dark = DarkTitleBarWanted();
    if (!dark)
        return;
    // Light is set explicitly as well, so a window that was dark turns back when the user changes
    // the theme and this runs again.
    const BOOL useDarkMode = *dark ? TRUE : FALSE;
    DwmSetWindowAttribute(window, kUseImmersiveDarkMode, &useDarkMode, sizeof useDarkMode);
}

} // namespace velmora::win
