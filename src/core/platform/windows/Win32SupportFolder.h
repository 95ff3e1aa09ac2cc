#pragma once

#ifdef _WIN32

// What Windows and the running program's version resource say about the application support
// folder, without the toolkit, so the Windows host's build can run it too.

#include <string>

namespace pemu::win32 {

struct SupportFolderNames {
    std::wstring base;         // the roaming application-data folder; empty when Windows gives none
    std::wstring companyName;  // of the version resource; empty when missing
    std::wstring productName;  // of the version resource; empty when missing
    std::wstring programPath;  // full path of the program; empty when too long
};

SupportFolderNames runningProgramSupportFolderNames();

// A text value of a program's version resource: U.S. English with code page 1252 first, then
// Unicode. Empty when missing.
std::wstring versionResourceText(const std::wstring& programPath, const wchar_t* name);

// The file name of a path without its last extension.
std::wstring programBaseName(const std::wstring& programPath);

}  // namespace pemu::win32

#endif  // _WIN32
