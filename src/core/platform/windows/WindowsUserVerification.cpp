/*
 * Both coroutines finish without waiting for anything, and the reason text is ignored because no
 * prompt is shown.
 */
#ifdef _WIN32

#include "core/platform/windows/WindowsUserVerification.h"

namespace pemu {

QCoro::Task<bool> WindowsUserVerification::isSupported()
{
    co_return false;
}

QCoro::Task<VerificationOutcome> WindowsUserVerification::verify(QString /*reason*/)
{
    co_return VerificationOutcome::NoHardware;
}

}  // namespace pemu

#endif  // _WIN32
