#ifdef _WIN32

#include "core/platform/SupportFolder.h"

#include <windows.h>
#include <knownfolders.h>
#include <shlobj.h>

#include <string>
#include <vector>

#ifdef _MSC_VER
#pragma comment(lib, "shell32.lib")
#pragma comment(lib, "ole32.lib")
#pragma comment(lib, "version.lib")
#endif

namespace pemu::detail {

namespace {

QString roamingAppData()
{
    PWSTR path = nullptr;
    QString folder;
    if (SUCCEEDED(SHGetKnownFolderPath(FOLDERID_RoamingAppData, 0, nullptr, &path)))
        folder = QString::fromWCharArray(path);
    CoTaskMemFree(path);  // also when the call failed
    return folder;
}

// A text value of the version resource: U.S. English with code page 1252 first, then Unicode.
QString versionText(const std::vector<BYTE>& resource, const wchar_t* name)
{
    for (const wchar_t* block : {L"\\StringFileInfo\\040904e4\\", L"\\StringFileInfo\\040904b0\\"}) {
        const std::wstring query = std::wstring(block) + name;
        LPVOID value = nullptr;
        UINT length = 0;
        if (VerQueryValueW(resource.data(), query.c_str(), &value, &length) && value && length > 0)
            return QString::fromWCharArray(static_cast<const wchar_t*>(value));
    }
    return {};
}

}  // namespace

SupportFolderSource supportFolderSource()
{
    SupportFolderSource source;
    source.base = roamingAppData();

    wchar_t program[MAX_PATH + 1] = {};
    const DWORD length = GetModuleFileNameW(nullptr, program, MAX_PATH);
    if (length == 0 || length >= MAX_PATH)
        return source;
    source.programPath = QString::fromWCharArray(program, static_cast<int>(length));

    DWORD ignored = 0;
    const DWORD size = GetFileVersionInfoSizeW(program, &ignored);
    if (size == 0)
        return source;
    std::vector<BYTE> resource(size);
    if (!GetFileVersionInfoW(program, 0, size, resource.data()))
        return source;
    source.companyName = versionText(resource, L"CompanyName");
    source.productName = versionText(resource, L"ProductName");
    return source;
}

}  // namespace pemu::detail

#endif  // _WIN32
