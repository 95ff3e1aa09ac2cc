/*
 * Adapts the toolkit-free DPAPI functions to QByteArray and turns their failure values into
 * DataProtectionError exceptions. Input is passed as a view, and output is copied once more into a
 * QByteArray.
 */
#ifdef _WIN32

#include "core/platform/windows/WindowsDataProtection.h"

#include "core/platform/windows/Win32DataProtection.h"

#include <string>
#include <string_view>

namespace pemu {

namespace {

QByteArray bytesOf(const win32::ProtectionResult& result)
{
    // failedCall is read only on this branch, since it is null after a success.
    if (!result.ok) {
        throw DataProtectionError("Failure on " + std::string(result.failedCall) + "() (Windows error "
            + std::to_string(result.errorCode) + ")");
    }
    return QByteArray(result.bytes.data(), static_cast<qsizetype>(result.bytes.size()));
}

// The view borrows the array's memory, so the array must outlive the call it is passed to.
std::string_view viewOf(const QByteArray& bytes)
{
    return std::string_view(bytes.constData(), static_cast<size_t>(bytes.size()));
}

}  // namespace

QByteArray WindowsDataProtection::protect(const QByteArray& plain)
{
    return bytesOf(win32::protectBytes(viewOf(plain)));
}

QByteArray WindowsDataProtection::unprotect(const QByteArray& sealed)
{
    return bytesOf(win32::unprotectBytes(viewOf(sealed)));
}

}  // namespace pemu

#endif  // _WIN32
