/*
 * Reads the user's light or dark choice for apps from the registry and hands it to the desktop
 * window manager as an attribute of the window.
 */
#include "TitleBarTheme.h"

#include <dwmapi.h>

namespace pemu {

namespace {

constexpr const wchar_t personalizeKey[] = L"Software\\Microsoft\\Windows\\CurrentVersion\\Themes\\Personalize";
constexpr const wchar_t lightThemeValue[] = L"AppsUseLightTheme";
// DWMWA_USE_IMMERSIVE_DARK_MODE, named only in newer SDK headers.
constexpr DWORD useImmersiveDarkMode = 20;

}  // namespace

void ApplyTitleBarTheme(HWND window)
{
    DWORD light = 0;
    DWORD size = sizeof(light);
    if (RegGetValueW(HKEY_CURRENT_USER, personalizeKey, lightThemeValue, RRF_RT_REG_DWORD, nullptr, &light, &size)
        != ERROR_SUCCESS)
        return;
    // Only 0 means dark; any other number counts as light.
    const BOOL dark = light == 0;
    DwmSetWindowAttribute(window, useImmersiveDarkMode, &dark, sizeof(dark));
}

}  // namespace pemu
