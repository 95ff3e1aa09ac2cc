/*
 * Collects the raw names from which a support folder can be chosen, using Win32 calls only. The
 * roaming folder is looked up first and on its own; the program path comes next, because both
 * version resource texts are read from the file it names. A step that fails leaves its field empty
 * instead of raising an error.
 */
#ifdef _WIN32

#include "core/platform/windows/Win32SupportFolder.h"

#include <windows.h>
#include <knownfolders.h>
#include <shlobj.h>

#include <vector>

#ifdef _MSC_VER
#pragma comment(lib, "shell32.lib")
#pragma comment(lib, "ole32.lib")
#pragma comment(lib, "version.lib")
#endif

namespace pemu::win32 {

namespace {

std::wstring roamingAppData()
{
    PWSTR path = nullptr;
    std::wstring folder;
    if (SUCCEEDED(SHGetKnownFolderPath(FOLDERID_RoamingAppData, 0, nullptr, &path)) && path)
        folder = path;
    // The shell allocates the path and the caller must free it; CoTaskMemFree accepts null.
    CoTaskMemFree(path);  // also when the call failed
    return folder;
}

}  // namespace

std::wstring versionResourceText(const std::wstring& programPath, const wchar_t* name)
{
    DWORD ignored = 0;
    const DWORD size = GetFileVersionInfoSizeW(programPath.c_str(), &ignored);
    if (size == 0)
        return {};
    std::vector<BYTE> resource(size);
    if (!GetFileVersionInfoW(programPath.c_str(), 0, size, resource.data()))
        return {};
    for (const wchar_t* block : {L"\\StringFileInfo\\040904e4\\", L"\\StringFileInfo\\040904b0\\"}) {
        // For CompanyName the first query is \StringFileInfo\040904e4\CompanyName. The value found
        // points into the resource buffer, so it is copied out before returning.
        const std::wstring query = std::wstring(block) + name;
        LPVOID value = nullptr;
        UINT length = 0;
        if (VerQueryValueW(resource.data(), query.c_str(), &value, &length) && value && length > 0)
            return std::wstring(static_cast<const wchar_t*>(value));
    }
    return {};
}

std::wstring programBaseName(const std::wstring& programPath)
{
    const size_t slash = programPath.find_last_of(L"\\/");
    std::wstring name = slash == std::wstring::npos ? programPath : programPath.substr(slash + 1);
    // Only the last dot counts: "C:\tools\a.b.exe" gives "a.b", and a name without a dot stays
    // whole.
    const size_t dot = name.find_last_of(L'.');
    if (dot != std::wstring::npos)
        name.resize(dot);
    return name;
}

SupportFolderNames runningProgramSupportFolderNames()
{
    SupportFolderNames names;
    names.base = roamingAppData();

    wchar_t program[MAX_PATH + 1] = {};
    const DWORD length = GetModuleFileNameW(nullptr, program, MAX_PATH);
    // A result equal to the buffer size means the path was cut off. A cut path could name another
    // file, so only base is returned.
    if (length == 0 || length >= MAX_PATH)
        return names;
    names.programPath.assign(program, length);
    names.companyName = versionResourceText(names.programPath, L"CompanyName");
    names.productName = versionResourceText(names.programPath, L"ProductName");
    return names;
}

}  // namespace pemu::win32

#endif  // _WIN32
