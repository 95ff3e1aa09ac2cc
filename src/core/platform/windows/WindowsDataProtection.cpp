#ifdef _WIN32

#include "core/platform/windows/WindowsDataProtection.h"

#include <windows.h>
#include <dpapi.h>

#include <string>

#ifdef _MSC_VER
#pragma comment(lib, "crypt32.lib")
#endif

namespace pemu {

namespace {

// Releases a DPAPI output buffer on every path out.
struct LocalBlob {
    DATA_BLOB blob{};
    ~LocalBlob()
    {
        if (blob.pbData)
            LocalFree(blob.pbData);
    }
};

[[noreturn]] void fail(const char* call, DWORD code)
{
    throw DataProtectionError("Failure on " + std::string(call) + "() (Windows error " + std::to_string(code) + ")");
}

DATA_BLOB input(const QByteArray& bytes)
{
    return DATA_BLOB{static_cast<DWORD>(bytes.size()), reinterpret_cast<BYTE*>(const_cast<char*>(bytes.constData()))};
}

QByteArray output(const LocalBlob& result)
{
    return QByteArray(reinterpret_cast<const char*>(result.blob.pbData), static_cast<qsizetype>(result.blob.cbData));
}

}  // namespace

QByteArray WindowsDataProtection::protect(const QByteArray& plain)
{
    DATA_BLOB in = input(plain);
    LocalBlob out;
    if (!CryptProtectData(&in, nullptr, nullptr, nullptr, nullptr, 0, &out.blob))
        fail("CryptProtectData", GetLastError());
    if (!out.blob.pbData)
        fail("CryptProtectData", ERROR_OUTOFMEMORY);  // 14: no output came
    return output(out);
}

QByteArray WindowsDataProtection::unprotect(const QByteArray& sealed)
{
    DATA_BLOB in = input(sealed);
    LocalBlob out;
    if (!CryptUnprotectData(&in, nullptr, nullptr, nullptr, nullptr, 0, &out.blob))
        fail("CryptUnprotectData", GetLastError());
    if (!out.blob.pbData)
        fail("CryptUnprotectData", ERROR_OUTOFMEMORY);
    return output(out);
}

}  // namespace pemu

#endif  // _WIN32
