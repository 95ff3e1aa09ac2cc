#pragma once

#ifdef _WIN32

#include "core/platform/PlatformServices.h"

namespace pemu {

// Windows Hello through the WinRT user consent verifier is not wired up yet: this answers as a
// device without Hello hardware, which the sign-in gate treats as a refusal (quick unlock then
// stays off). Replacing it needs only these two calls.
class WindowsUserVerification : public LocalUserVerification {
public:
    QCoro::Task<bool> isSupported() override;
    QCoro::Task<VerificationOutcome> verify(QString reason) override;
};

}  // namespace pemu

#endif  // _WIN32
