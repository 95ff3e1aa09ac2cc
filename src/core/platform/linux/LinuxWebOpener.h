#pragma once

#include "core/platform/PlatformServices.h"

namespace pemu {

// Hands web addresses to xdg-open, started directly (no shell). Only http and https addresses:
// the desktop's handler would also open local files and programs.
class LinuxWebOpener : public WebOpener {
public:
    bool open(const QUrl& address) override;
};

}  // namespace pemu
