/*
 * Puts the Linux services into one set, new objects on every call, so two sets share no cached
 * protection key.
 */
#include "core/platform/PlatformServices.h"

#include "core/platform/DialogFileSelection.h"
#include "core/platform/DialogPrinting.h"
#include "core/platform/FolderPrinting.h"
#include "core/platform/linux/LinuxDataProtection.h"
#include "core/platform/linux/LinuxPasswordVerification.h"
#include "core/platform/linux/LinuxWebOpener.h"

namespace pemu {

PlatformServiceSet makeDefaultPlatformServices()
{
    PlatformServiceSet services;
    services.fileSelection = std::make_shared<DialogFileSelection>();
    services.dataProtection = std::make_shared<LinuxDataProtection>();
    services.localUserVerification = std::make_shared<LinuxPasswordVerification>();
    // Unset and empty both read as an empty string and keep DialogPrinting; any other value, say
    // /tmp/out, goes to FolderPrinting as it stands, read anew at each call.
    const QString printFolder = qEnvironmentVariable("PEMU_PRINT_TO_FOLDER");
    if (printFolder.isEmpty())
        services.printing = std::make_shared<DialogPrinting>();
    else
        services.printing = std::make_shared<FolderPrinting>(printFolder);
    services.webOpener = std::make_shared<LinuxWebOpener>();
    return services;
}

}  // namespace pemu
