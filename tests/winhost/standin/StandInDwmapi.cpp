// Stand-in for dwmapi.dll beside the host under test: records the title-bar attribute calls,
// which Wine's own library does not show.

#include "standin/StandInLog.h"

#include <string>

extern "C" __declspec(dllexport) HRESULT WINAPI DwmSetWindowAttribute(HWND window, DWORD attribute, LPCVOID value, DWORD size)
{
    std::string line = "dwm-attribute window=" + pemu::standin::handleText(window) + " attribute=" + std::to_string(attribute)
        + " size=" + std::to_string(size);
    if (value && size == sizeof(BOOL))
        line += " value=" + std::to_string(*static_cast<const BOOL*>(value));
    pemu::standin::record(line);
    return S_OK;
}
