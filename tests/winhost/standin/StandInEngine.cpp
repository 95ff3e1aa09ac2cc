// Stand-in for the UI engine's embedding library: makes a child view window, draws "frames",
// records every call the host makes, and fails at the step PEMU_STANDIN_FAIL names
// (engine, view-controller, controller-engine, view, frame).

#define TAVRIN_EMBEDDING_IMPLEMENTATION
#include "engine/TavrinEmbedding.h"
#include "standin/StandInLog.h"
#include "standin/StandInPluginApi.h"

#include <io.h>

#include <cstdio>
#include <string>

using pemu::standin::environment;
using pemu::standin::record;

// Plays the UI engine inside the host's process, answering its calls and writing event lines the
// test reads back. The host creates an engine, wraps it in a view controller, which makes the
// child view window, sets a next-frame callback and asks for a redraw. The redraw is posted to the
// view, whose window procedure draws, records the top-level window's state, runs the callback once
// and records the state again. Destroying the controller also frees its engine. PEMU_STANDIN_
// settings choose the failing step, the claimed message, the DPI answer and closing after a frame.
struct TavrinEngineState {
    // Holds at most one pending callback; drawFrame clears it before the call, so a callback that
    // was set runs for one frame.
    TavrinFrameCallback frameCallback = nullptr;
    void* frameUserData = nullptr;
    bool started = false;
};

struct TavrinViewState {
    HWND window = nullptr;
};

struct TavrinViewControllerState {
    TavrinEngineState* engine = nullptr;
    TavrinViewState view;
};

struct TavrinPluginRegistrarState {
    std::string name;
};

namespace {

constexpr UINT drawFrameMessage = WM_APP + 1;
constexpr LRESULT claimedResult = 0x5EED;

bool failsAt(const char* step)
{
    return environment("PEMU_STANDIN_FAIL") == step;
}

// A stream reopened on CONOUT$ for writing only cannot be asked for its console mode; its file
// type tells.
bool isConsole(std::FILE* stream)
{
    const intptr_t handle = _get_osfhandle(_fileno(stream));
    return handle != -1 && GetFileType(reinterpret_cast<HANDLE>(handle)) == FILE_TYPE_CHAR;
}

std::string streamText(std::FILE* stream)
{
    const intptr_t handle = _get_osfhandle(_fileno(stream));
    // Gives descriptor, handle and file type, for example "fd1:54:3" for a pipe with handle 0x54.
    // A handle of -1 shows type 0.
    return "fd" + std::to_string(_fileno(stream)) + ":" + pemu::standin::handleText(reinterpret_cast<void*>(handle)) + ":"
        + std::to_string(handle == -1 ? 0 : GetFileType(reinterpret_cast<HANDLE>(handle)));
}

std::string consoleState()
{
    DWORD processes[4];
    // The call returns 0 without a console. When more than four processes share it, it returns the
    // needed count, still above 0, so the small buffer is enough.
    const bool attached = GetConsoleProcessList(processes, 4) > 0;
    return std::string(" console=") + (attached ? "1" : "0") + " stdout-console=" + (isConsole(stdout) ? "1" : "0")
        + " stderr-console=" + (isConsole(stderr) ? "1" : "0") + " streams=" + streamText(stdout) + "," + streamText(stderr);
}

HWND topLevelOf(HWND view)
{
    return GetAncestor(view, GA_ROOT);
}

std::string windowState(HWND topLevel)
{
    return std::string("visible=") + (IsWindowVisible(topLevel) ? "1" : "0") + " iconic=" + (IsIconic(topLevel) ? "1" : "0")
        + " zoomed=" + (IsZoomed(topLevel) ? "1" : "0");
}

// Asked from inside the process: Wine answers these for windows of other processes with nothing.
std::string iconState(HWND topLevel)
{
    const auto present = [](LONG_PTR icon) { return icon ? "1" : "0"; };
    return std::string("icon-big=") + present(SendMessageW(topLevel, WM_GETICON, ICON_BIG, 0))
        + " icon-small=" + present(SendMessageW(topLevel, WM_GETICON, ICON_SMALL, 0))
        + " class-icon=" + present(GetClassLongPtrW(topLevel, GCLP_HICON));
}

void drawFrame(HWND view, TavrinViewControllerState* controller)
{
    // Leaving before the callback keeps it pending, so neither frame line is recorded and whatever
    // the host does in its callback never happens.
    if (failsAt("frame"))
        return;
    if (HDC context = GetDC(view)) {
        RECT area{};
        GetClientRect(view, &area);
        FillRect(context, &area, static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)));
        ReleaseDC(view, context);
    }
    TavrinEngineState* engine = controller->engine;
    if (!engine->frameCallback)
        return;
    FILETIME now{};
    GetSystemTimePreciseAsFileTime(&now);
    const unsigned long long ticks = (static_cast<unsigned long long>(now.dwHighDateTime) << 32) | now.dwLowDateTime;
    // Recorded before the callback and again after it, so the test can compare visible=0 with
    // visible=1 and see that the callback shows the window.
    record("frame " + windowState(topLevelOf(view)) + " filetime=" + std::to_string(ticks));
    const TavrinFrameCallback callback = engine->frameCallback;
    // Cleared first, so a callback that sets a new one for the next frame does not have it wiped
    // on return.
    engine->frameCallback = nullptr;
    callback(engine->frameUserData);
    record("frame-shown " + windowState(topLevelOf(view)) + " " + iconState(topLevelOf(view)));
    if (environment("PEMU_STANDIN_CLOSE_AFTER_FRAME") == "1")
        PostMessageW(topLevelOf(view), WM_CLOSE, 0, 0);
}

// Commands the test sends to the view, run inside the host's process.
UINT commandMessage()
{
    // The system gives the same number for this string in every process, so the test can send it.
    // It is known only at run time, so viewProcedure compares it under default instead of a case
    // label.
    static const UINT message = RegisterWindowMessageW(L"PEMU_STANDIN_COMMAND");
    return message;
}
enum Command : WPARAM { SendDpiChanged = 1, DropFocusThenActivate = 2 };

LRESULT CALLBACK viewProcedure(HWND view, UINT message, WPARAM wparam, LPARAM lparam)
{
    // Null for messages that arrive during CreateWindowExW, before createView stores the pointer.
    auto* controller = reinterpret_cast<TavrinViewControllerState*>(GetWindowLongPtrW(view, GWLP_USERDATA));
    switch (message) {
    case WM_SIZE:
        record("view-size " + std::to_string(LOWORD(lparam)) + " " + std::to_string(HIWORD(lparam)));
        break;
    case WM_WINDOWPOSCHANGED: {
        // Moves and resizes arrive here too; remembering the last parent leaves one line per
        // change. The break lets DefWindowProcW turn this message into WM_SIZE, without which no
        // view-size line would follow.
        static HWND lastParent = nullptr;
        HWND parent = GetParent(view);
        if (parent != lastParent) {
            lastParent = parent;
            record("view-parent window=" + pemu::standin::handleText(parent));
        }
        break;
    }
    case WM_SETFOCUS:
        record("view-focus");
        return 0;
    case WM_PAINT: {
        PAINTSTRUCT paint;
        BeginPaint(view, &paint);
        EndPaint(view, &paint);
        return 0;
    }
    case drawFrameMessage:
        if (controller)
            drawFrame(view, controller);
        return 0;
    default:
        if (message == commandMessage() && wparam == DropFocusThenActivate) {
            // Focus is dropped first because focusing a window that already has it sends no
            // WM_SETFOCUS, and the view-focus line would be missing. SetFocus acts on the calling
            // thread's own focus, so this must run here.
            SetFocus(nullptr);
            return SendMessageW(topLevelOf(view), WM_ACTIVATE, static_cast<WPARAM>(lparam), 0);
        }
        if (message == commandMessage() && wparam == SendDpiChanged) {
            // Four 16-bit fields, lowest first: left, top, width, height. With 100, 50, 1500 and
            // 1000 the rectangle becomes (100,50)-(1600,1050). Its pointer means something only in
            // this process, which is why the test sends packed numbers.
            const auto packed = static_cast<unsigned long long>(lparam);
            const int left = static_cast<int>(packed & 0xFFFF);
            const int top = static_cast<int>((packed >> 16) & 0xFFFF);
            const int width = static_cast<int>((packed >> 32) & 0xFFFF);
            const int height = static_cast<int>((packed >> 48) & 0xFFFF);
            RECT suggested{left, top, left + width, top + height};
            return SendMessageW(topLevelOf(view), WM_DPICHANGED, MAKEWPARAM(144, 144), reinterpret_cast<LPARAM>(&suggested));
        }
        break;
    }
    return DefWindowProcW(view, message, wparam, lparam);
}

HWND createView(int width, int height, TavrinViewControllerState* controller)
{
    static bool registered = false;
    if (!registered) {
        WNDCLASSW viewClass{};
        viewClass.lpfnWndProc = viewProcedure;
        viewClass.hInstance = GetModuleHandleW(L"tavrin_windows.dll");
        viewClass.hCursor = LoadCursorW(nullptr, IDC_ARROW);
        viewClass.lpszClassName = L"STAND_IN_ENGINE_VIEW";
        RegisterClassW(&viewClass);
        registered = true;
    }
    // The view begins under the message-only parent, so it is not on the screen until the host
    // gives it a real one.
    HWND view = CreateWindowExW(0, L"STAND_IN_ENGINE_VIEW", L"", WS_CHILD | WS_VISIBLE, 0, 0, width, height, HWND_MESSAGE,
        nullptr, GetModuleHandleW(L"tavrin_windows.dll"), nullptr);
    SetWindowLongPtrW(view, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(controller));
    return view;
}

}  // namespace

TAVRIN_API TavrinEngineRef TavrinEngineCreate(const TavrinEngineProperties* properties)
{
    // The entry point and the arguments go in as hex, so that spaces in them cannot split the
    // fields. An empty one shows as "-", a null entry point as the hex of a marker.
    std::string line = "engine-create assets=" + pemu::standin::utf8Of(properties->assetsPath)
        + " icu=" + pemu::standin::utf8Of(properties->icuDataPath) + " app=" + pemu::standin::utf8Of(properties->appLibraryPath)
        + " entry=" + pemu::standin::hexOf(properties->entryPoint ? properties->entryPoint : "<null>")
        + " argc=" + std::to_string(properties->entryPointArgc) + " argv=" + (properties->entryPointArgv ? "set" : "null");
    for (int i = 0; i < properties->entryPointArgc; ++i)
        line += " arg=" + pemu::standin::hexOf(properties->entryPointArgv[i]);
    line += " gpu=" + std::to_string(properties->gpuPreference) + " ui=" + std::to_string(properties->uiThreadPolicy);
    // Recorded before the failure check, so a failing start leaves its line too.
    record(line + consoleState());
    if (failsAt("engine"))
        return nullptr;
    return new TavrinEngineState;
}

TAVRIN_API bool TavrinEngineDestroy(TavrinEngineRef engine)
{
    record("engine-destroy");
    // For an engine no controller has taken; one that was handed over is deleted by
    // TavrinViewControllerDestroy.
    delete engine;
    return true;
}

TAVRIN_API void TavrinEngineReloadSystemFonts(TavrinEngineRef)
{
    record("fonts-reloaded");
}

TAVRIN_API void TavrinEngineSetNextFrameCallback(TavrinEngineRef engine, TavrinFrameCallback callback, void* userData)
{
    record("next-frame-callback-set");
    engine->frameCallback = callback;
    engine->frameUserData = userData;
}

TAVRIN_API TavrinPluginRegistrarRef TavrinEngineGetPluginRegistrar(TavrinEngineRef, const char* pluginName)
{
    record(std::string("registrar name=") + pluginName);
    // Kept for the life of the process, like an engine's registrars.
    return new TavrinPluginRegistrarState{pluginName};
}

TAVRIN_API TavrinViewControllerRef TavrinViewControllerCreate(int width, int height, TavrinEngineRef engine)
{
    record("controller-create width=" + std::to_string(width) + " height=" + std::to_string(height)
        + " engine=" + (engine ? "1" : "0"));
    if (!engine || failsAt("view-controller"))
        return nullptr;
    auto* controller = new TavrinViewControllerState;
    controller->engine = engine;
    engine->started = true;
    // A failing view step still returns a controller, with a null window, which
    // TavrinViewControllerGetView turns into a null view.
    if (!failsAt("view"))
        controller->view.window = createView(width, height, controller);
    return controller;
}

TAVRIN_API void TavrinViewControllerDestroy(TavrinViewControllerRef controller)
{
    // Looked up before the view is destroyed, since its parent chain is gone afterwards. The view
    // goes before the controller because its window procedure uses the controller pointer.
    HWND topLevel = controller->view.window ? topLevelOf(controller->view.window) : nullptr;
    record(std::string("controller-destroy toplevel-alive=") + (topLevel && IsWindow(topLevel) ? "1" : "0"));
    if (controller->view.window)
        DestroyWindow(controller->view.window);
    record("engine-shutdown");
    delete controller->engine;
    delete controller;
}

TAVRIN_API TavrinEngineRef TavrinViewControllerGetEngine(TavrinViewControllerRef controller)
{
    return failsAt("controller-engine") ? nullptr : controller->engine;
}

TAVRIN_API TavrinViewRef TavrinViewControllerGetView(TavrinViewControllerRef controller)
{
    return controller->view.window ? &controller->view : nullptr;
}

TAVRIN_API void TavrinViewControllerForceRedraw(TavrinViewControllerRef controller)
{
    record("redraw-requested");
    if (controller->view.window)
        PostMessageW(controller->view.window, drawFrameMessage, 0, 0);
}

TAVRIN_API bool TavrinViewControllerHandleTopLevelWindowProc(TavrinViewControllerRef, HWND, UINT message, WPARAM, LPARAM,
    LRESULT* result)
{
    const std::string claimed = environment("PEMU_STANDIN_CLAIM");
    // Base 0 takes decimal or 0x notation, so 800 and 0x320 name the same message. The result is
    // written only when the message is claimed.
    if (claimed.empty() || std::stoul(claimed, nullptr, 0) != message)
        return false;
    record("toplevel-claimed message=" + std::to_string(message));
    *result = claimedResult;
    return true;
}

TAVRIN_API HWND TavrinViewGetHWND(TavrinViewRef view)
{
    return view->window;
}

TAVRIN_API UINT TavrinDesktopGetDpiForMonitor(HMONITOR monitor)
{
    const std::string dpi = environment("PEMU_STANDIN_DPI");
    const UINT answer = dpi.empty() ? 96 : static_cast<UINT>(std::stoul(dpi));
    record("dpi monitor=" + std::string(monitor ? "1" : "0") + " answer=" + std::to_string(answer));
    return answer;
}

TAVRIN_API void TavrinDesktopResyncOutputStreams()
{
    record("resync-streams" + consoleState());
    // The lines go wherever the streams lead now; the test checks that neither reaches the handles
    // the host was started with.
    std::fputs("stand-in standard output\n", stdout);
    std::fflush(stdout);
    std::fputs("stand-in standard error\n", stderr);
    std::fflush(stderr);
}

STANDIN_PLUGIN_API void TavrinPluginRegistrarAttach(TavrinPluginRegistrarRef registrar, const char* plugin)
{
    record("plugin-attached registrar=" + registrar->name + " plugin=" + plugin);
}
