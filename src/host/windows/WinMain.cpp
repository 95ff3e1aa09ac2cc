// The Windows host program: prepares the process, opens the main window that runs the UI engine
// with the application from "data", and runs the message loop until that window is closed.

#include "DebugConsole.h"
#include "EngineProject.h"
#include "EntryArguments.h"
#include "TavrinWindow.h"

#include <windows.h>
#include <objbase.h>

#include <cstdlib>
#include <memory>

int APIENTRY wWinMain(HINSTANCE, HINSTANCE, wchar_t*, int)
{
    // A console only when there is one to attach to or a debugger to read it; when attached,
    // the streams are left as they are.
    if (!AttachConsole(ATTACH_PARENT_PROCESS) && IsDebuggerPresent())
        pemu::OpenDebugConsole();

    // Goes on whatever the result: plug-ins that need COM report their own failures.
    CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);

    pemu::EngineProject project(L"data");
    project.entryPointArguments = pemu::CollectEntryArguments();

    auto window = std::make_unique<pemu::TavrinWindow>(project);
    if (!window->Open(L"PEMU Retail", {10, 10}, {1280, 720}))
        return EXIT_FAILURE;
    window->SetQuitWhenClosed(true);

    MSG message;
    while (GetMessageW(&message, nullptr, 0, 0) > 0) {
        TranslateMessage(&message);
        DispatchMessageW(&message);
    }

    CoUninitialize();
    window.reset();
    return EXIT_SUCCESS;
}
