#pragma once

#include <windows.h>

namespace pemu {

// Dark or light title bar from the user's "AppsUseLightTheme" setting; unchanged when it cannot
// be read.
void ApplyTitleBarTheme(HWND window);

}  // namespace pemu
