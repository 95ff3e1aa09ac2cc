/*
 * Assembles the services used on Windows: Windows-specific classes for data protection, user
 * verification and web addresses, and the dialog-based ones for choosing files and printing. Each
 * is held by a shared pointer, so a user that keeps a copy keeps the service alive after the set
 * is gone.
 */
#ifdef _WIN32

#include "core/platform/PlatformServices.h"

#include "core/platform/DialogFileSelection.h"
#include "core/platform/DialogPrinting.h"
#include "core/platform/windows/WindowsDataProtection.h"
#include "core/platform/windows/WindowsUserVerification.h"
#include "core/platform/windows/WindowsWebOpener.h"

namespace pemu {

PlatformServiceSet makeDefaultPlatformServices()
{
    PlatformServiceSet services;
    services.fileSelection = std::make_shared<DialogFileSelection>();
    services.dataProtection = std::make_shared<WindowsDataProtection>();
    services.localUserVerification = std::make_shared<WindowsUserVerification>();
    services.printing = std::make_shared<DialogPrinting>();
    services.webOpener = std::make_shared<WindowsWebOpener>();
    return services;
}

}  // namespace pemu

#endif  // _WIN32
