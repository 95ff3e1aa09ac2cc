// The host's window pieces in-process under Wine: the window class's life, Open on an object
// that already has a window, the quit message, and the error stream's fallback of the debug
// console. Runs beside the stand-in engine, whose DPI answer the window uses.

#include "Check.h"
#include "DebugConsole.h"
#include "HostProcess.h"
#include "Win32Window.h"

#include <windows.h>

#include <io.h>

#include <string>
#include <vector>

using namespace pemu::wintest;

namespace {

constexpr const wchar_t className[] = L"TAVRIN_RUNNER_WIN32_WINDOW";

bool classRegistered()
{
    WNDCLASSEXW info{};
    info.cbSize = sizeof info;
    return GetClassInfoExW(GetModuleHandleW(nullptr), className, &info) != 0;
}

class CountingWindow : public pemu::Win32Window {
public:
    int created = 0;
    int destroyed = 0;
    bool agree = true;

protected:
    bool OnCreate() override
    {
        ++created;
        return agree;
    }
    void OnDestroy() override { ++destroyed; }
};

// The windows of the host's class that this thread has.
std::vector<HWND> windowsOfThisThread()
{
    std::vector<HWND> found;
    EnumThreadWindows(
        GetCurrentThreadId(),
        [](HWND window, LPARAM result) {
            wchar_t name[64] = {};
            GetClassNameW(window, name, 64);
            if (std::wstring(name) == className)
                reinterpret_cast<std::vector<HWND>*>(result)->push_back(window);
            return TRUE;
        },
        reinterpret_cast<LPARAM>(&found));
    return found;
}

HWND topWindowOfThisThread()
{
    const std::vector<HWND> windows = windowsOfThisThread();
    return windows.empty() ? nullptr : windows.front();
}

void windowClassLife()
{
    check(!classRegistered(), "class: not registered before the first window");
    {
        CountingWindow first;
        check(first.Open(L"one", {10, 10}, {300, 200}), "class: the first Open creates a window");
        check(classRegistered(), "class: registered by the first Open");
        {
            CountingWindow second;
            second.Open(L"two", {20, 20}, {300, 200});
        }
        check(classRegistered(), "class: kept while another window object lives");
    }
    check(!classRegistered(), "class: unregistered when the last window object goes");
    CountingWindow again;
    check(again.Open(L"again", {10, 10}, {300, 200}) && classRegistered(), "class: registered again by a later Open");
}

void openTwice()
{
    CountingWindow window;
    window.Open(L"first", {10, 10}, {300, 200});
    HWND first = topWindowOfThisThread();
    window.Open(L"second", {10, 10}, {300, 200});
    check(!IsWindow(first), "Open again: the window it had is destroyed first");
    checkEqual(windowsOfThisThread().size(), size_t{1}, "Open again: one window left");
    checkEqual(window.created, 2, "Open again: OnCreate for each window");
    check(window.destroyed >= 1, "Open again: OnDestroy ran for the old window");

    CountingWindow refusing;
    refusing.agree = false;
    check(!refusing.Open(L"refused", {10, 10}, {300, 200}), "Open: false when OnCreate refuses");
}

void quitWhenClosed()
{
    MSG stale;
    while (PeekMessageW(&stale, nullptr, WM_QUIT, WM_QUIT, PM_REMOVE)) {
    }
    {
        CountingWindow window;
        window.Open(L"stays", {10, 10}, {300, 200});
        DestroyWindow(topWindowOfThisThread());
        MSG quit;
        check(!PeekMessageW(&quit, nullptr, WM_QUIT, WM_QUIT, PM_REMOVE), "closing without quitWhenClosed: no quit message");
    }
    CountingWindow window;
    window.Open(L"quits", {10, 10}, {300, 200});
    window.SetQuitWhenClosed(true);
    const int destroyedBefore = window.destroyed;
    DestroyWindow(topWindowOfThisThread());
    MSG quit;
    check(PeekMessageW(&quit, nullptr, WM_QUIT, WM_QUIT, PM_REMOVE) && quit.wParam == 0, "closing with quitWhenClosed: quit with code 0");
    check(window.destroyed > destroyedBefore, "closing: OnDestroy runs at WM_DESTROY");
}

// In a process of its own (it replaces the console and the standard streams): standard output
// reopens on the new console, standard error does not, so error output must go where standard
// output goes. The exit code holds the findings: 1 output on the console, 2 error on it.
int errorStreamFallbackChild()
{
    pemu::detail::OpenDebugConsoleWith([](std::FILE* stream) {
        if (stream == stderr)
            return 1;
        std::FILE* reopened = nullptr;
        return static_cast<int>(freopen_s(&reopened, "CONOUT$", "w", stream));
    });
    const auto onConsole = [](int descriptor) {
        const intptr_t handle = _get_osfhandle(descriptor);
        return handle != -1 && GetFileType(reinterpret_cast<HANDLE>(handle)) == FILE_TYPE_CHAR;
    };
    return (onConsole(1) ? 1 : 0) | (onConsole(2) ? 2 : 0);
}

void errorStreamFallback()
{
    wchar_t self[MAX_PATH] = {};
    GetModuleFileNameW(nullptr, self, MAX_PATH);
    std::wstring commandLine = L"\"" + std::wstring(self) + L"\" --error-stream-fallback";
    // With standard handles that are a pipe (not a character device), and no console to start with.
    HANDLE pipeRead = nullptr;
    HANDLE pipeWrite = nullptr;
    makeChildPipe(pipeRead, pipeWrite);
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    startup.dwFlags = STARTF_USESTDHANDLES;
    startup.hStdOutput = pipeWrite;
    startup.hStdError = pipeWrite;
    PROCESS_INFORMATION info{};
    DWORD code = 0;
    if (CreateProcessW(self, commandLine.data(), nullptr, nullptr, TRUE, DETACHED_PROCESS, nullptr, nullptr, &startup, &info)) {
        WaitForSingleObject(info.hProcess, 120000);
        GetExitCodeProcess(info.hProcess, &code);
        CloseHandle(info.hThread);
        CloseHandle(info.hProcess);
    }
    CloseHandle(pipeWrite);
    CloseHandle(pipeRead);
    check(code & 1, "debug console: standard output on the new console");
    check(code & 2, "debug console: standard error falls back to standard output's console");
}

}  // namespace

int wmain(int argc, wchar_t** argv)
{
    if (argc > 1 && std::wstring(argv[1]) == L"--error-stream-fallback")
        return errorStreamFallbackChild();
    windowClassLife();
    openTwice();
    quitWhenClosed();
    errorStreamFallback();
    return finish("win32window");
}
