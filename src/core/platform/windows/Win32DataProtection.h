#pragma once

#ifdef _WIN32

// DPAPI without the toolkit, so the Windows host's build can run it too.

#include <string>
#include <string_view>

namespace pemu::win32 {

struct ProtectionResult {
    bool ok = false;
    std::string bytes;
    const char* failedCall = nullptr;  // on failure: the Windows call that failed
    unsigned long errorCode = 0;       // and its error code
};

// Bound to the Windows user: no description, entropy or prompt, flags 0.
ProtectionResult protectBytes(std::string_view plain);
ProtectionResult unprotectBytes(std::string_view sealed);

}  // namespace pemu::win32

#endif  // _WIN32
