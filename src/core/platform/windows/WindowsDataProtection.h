#pragma once

#ifdef _WIN32

#include "core/platform/PlatformServices.h"

namespace pemu {

// DPAPI bound to the Windows user: no description, entropy or prompt, flags 0.
class WindowsDataProtection : public DataProtection {
public:
    QByteArray protect(const QByteArray& plain) override;
    QByteArray unprotect(const QByteArray& sealed) override;
};

}  // namespace pemu

#endif  // _WIN32
