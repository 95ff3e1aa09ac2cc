#pragma once

#ifdef _WIN32

#include "core/platform/PlatformServices.h"

namespace pemu {

// Hands web addresses to rundll32 url.dll,FileProtocolHandler, started directly (no shell). Only
// http and https: the handler would also start programs and open local files.
class WindowsWebOpener : public WebOpener {
public:
    bool open(const QUrl& address) override;
};

}  // namespace pemu

#endif  // _WIN32
