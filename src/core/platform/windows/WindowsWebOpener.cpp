#ifdef _WIN32

#include "core/platform/windows/WindowsWebOpener.h"

#include <windows.h>

#include <string>

namespace pemu {

bool WindowsWebOpener::open(const QUrl& address)
{
    const QString scheme = address.scheme().toLower();
    if (!address.isValid() || address.host().isEmpty() || (scheme != QLatin1String("http") && scheme != QLatin1String("https")))
        return false;

    // The system's own rundll32, never one found through the search path.
    wchar_t system[MAX_PATH] = {};
    const UINT length = GetSystemDirectoryW(system, MAX_PATH);
    if (length == 0 || length >= MAX_PATH)
        return false;
    const std::wstring program = std::wstring(system, length) + L"\\rundll32.exe";
    // A fully encoded address holds no blanks or quotes, so it is one argument as it stands.
    std::wstring commandLine = L"\"" + program + L"\" url.dll,FileProtocolHandler "
        + address.toString(QUrl::FullyEncoded).toStdWString();

    STARTUPINFOW startup{};
    startup.cb = sizeof(startup);
    PROCESS_INFORMATION process{};
    if (!CreateProcessW(program.c_str(), commandLine.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup, &process))
        return false;
    CloseHandle(process.hThread);
    CloseHandle(process.hProcess);
    return true;
}

}  // namespace pemu

#endif  // _WIN32
