/*
 * Seals and opens byte strings with DPAPI. Both directions take the same path: the input is
 * wrapped in a DATA_BLOB without copying, Windows allocates the output, and the result is copied
 * into a string before LocalBlob frees that buffer. Failures come back as values carrying the
 * call's name and error code, not as exceptions.
 */
#ifdef _WIN32

#include "core/platform/windows/Win32DataProtection.h"

#include <windows.h>
#include <dpapi.h>

#ifdef _MSC_VER
#pragma comment(lib, "crypt32.lib")
#endif

namespace pemu::win32 {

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

DATA_BLOB input(std::string_view bytes)
{
    // Empty input still gets a valid pointer, with length 0, instead of a possibly null one.
    static char empty = 0;
    // DATA_BLOB has no const form; the calls only read their input.
    char* data = bytes.empty() ? &empty : const_cast<char*>(bytes.data());
    return DATA_BLOB{static_cast<DWORD>(bytes.size()), reinterpret_cast<BYTE*>(data)};
}

ProtectionResult failure(const char* call, DWORD code)
{
    ProtectionResult result;
    result.failedCall = call;
    result.errorCode = code;
    return result;
}

ProtectionResult success(const LocalBlob& out)
{
    ProtectionResult result;
    result.ok = true;
    result.bytes.assign(reinterpret_cast<const char*>(out.blob.pbData), out.blob.cbData);
    return result;
}

}  // namespace

ProtectionResult protectBytes(std::string_view plain)
{
    DATA_BLOB in = input(plain);
    LocalBlob out;
    // GetLastError is read while building the result, before the destructor's LocalFree could
    // change it.
    if (!CryptProtectData(&in, nullptr, nullptr, nullptr, nullptr, 0, &out.blob))
        return failure("CryptProtectData", GetLastError());
    if (!out.blob.pbData)
        return failure("CryptProtectData", ERROR_OUTOFMEMORY);  // 14: no output came
    return success(out);
}

ProtectionResult unprotectBytes(std::string_view sealed)
{
    DATA_BLOB in = input(sealed);
    LocalBlob out;
    if (!CryptUnprotectData(&in, nullptr, nullptr, nullptr, nullptr, 0, &out.blob))
        return failure("CryptUnprotectData", GetLastError());
    if (!out.blob.pbData)
        return failure("CryptUnprotectData", ERROR_OUTOFMEMORY);
    return success(out);
}

}  // namespace pemu::win32

#endif  // _WIN32
