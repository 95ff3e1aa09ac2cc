/*
 * Fetches the Windows names once and converts them from wide strings to QString, field by field.
 * Empty fields stay empty, so a missing value can still be recognized by the code that picks the
 * folder.
 */
#ifdef _WIN32

#include "core/platform/SupportFolder.h"

#include "core/platform/windows/Win32SupportFolder.h"

namespace pemu::detail {

SupportFolderSource supportFolderSource()
{
    const win32::SupportFolderNames names = win32::runningProgramSupportFolderNames();
    SupportFolderSource source;
    source.base = QString::fromStdWString(names.base);
    source.companyName = QString::fromStdWString(names.companyName);
    source.productName = QString::fromStdWString(names.productName);
    source.programPath = QString::fromStdWString(names.programPath);
    return source;
}

}  // namespace pemu::detail

#endif  // _WIN32
