#pragma once

// The one entry of the app library (data/app.so). The host includes this header only; it never
// links the application code. The host and the library each have their own copy of the
// platform service registry, so the host hands its services over here.

class QWidget;

namespace pemu {
struct PlatformServiceSet;

// The exported symbol's name.
inline constexpr char appEntrySymbol[] = "pemu_retail_app_main";

// Builds the interface into `window` (a bare top-level widget the host shows afterwards).
// argc/argv are the host's arguments less the program name; dataFolder is the folder that holds
// the library and its assets (UTF-8). Returns 0, or one of the codes below.
using AppEntryFunction = int (*)(QWidget* window, int argc, char** argv, const PlatformServiceSet* services,
                                 const char* dataFolder);

enum AppEntryResult : int {
    appEntryOk = 0,
    appEntryMissingInput = 2,  // no window or no services
    appEntryFailed = 3,        // the interface could not be built
    appEntryAlreadyRunning = 4,  // another copy holds the device files
};

}  // namespace pemu
