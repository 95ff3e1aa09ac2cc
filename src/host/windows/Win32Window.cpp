/*
 * Ties a top-level window to a C++ object. Open() passes the object along with the window
 * creation, WM_NCCREATE stores it in the window, and WindowProcedure() then routes later messages
 * to the virtual HandleMessage(). However the window ends, WM_DESTROY leads through Destroy() and
 * OnDestroy(), and can also end the message loop. A count of living objects, shared by all of
 * them, decides when the window class is unregistered.
 */
#include "Win32Window.h"

#include "TitleBarTheme.h"
#include "engine/TavrinEmbedding.h"
#include "resources/resource.h"

namespace pemu {

namespace {

constexpr const wchar_t windowClassName[] = L"TAVRIN_RUNNER_WIN32_WINDOW";

// Living Win32Window objects; the class goes when the last one does.
int activeWindowCount = 0;

// Registers the window class on first use and remembers it; after unregistering, the next Open()
// registers it again.
class WindowClassRegistry {
public:
    static WindowClassRegistry& instance()
    {
        static WindowClassRegistry registry;
        return registry;
    }

    const wchar_t* windowClass(WNDPROC procedure)
    {
        if (!registered_) {
            WNDCLASSW windowClass{};
            windowClass.style = CS_HREDRAW | CS_VREDRAW;
            windowClass.lpfnWndProc = procedure;
            windowClass.cbClsExtra = 0;
            windowClass.cbWndExtra = 0;
            windowClass.hInstance = GetModuleHandleW(nullptr);
            windowClass.hIcon = LoadIconW(windowClass.hInstance, MAKEINTRESOURCEW(IDI_APP_ICON));
            windowClass.hCursor = LoadCursorW(nullptr, IDC_ARROW);
            // Without a brush Windows does not erase the client area, which the content window
            // covers.
            windowClass.hbrBackground = nullptr;
            windowClass.lpszMenuName = nullptr;
            windowClass.lpszClassName = windowClassName;
            // Not examined: when it failed, the window creation that follows fails.
            RegisterClassW(&windowClass);
            registered_ = true;
        }
        return windowClassName;
    }

    void unregisterWindowClass()
    {
        UnregisterClassW(windowClassName, nullptr);
        registered_ = false;
    }

private:
    bool registered_ = false;
};

// Lets Windows scale the title bar and frame with the monitor's DPI; older systems lack the call.
void enableNonClientDpiScaling(HWND window)
{
    HMODULE user32 = LoadLibraryA("User32.dll");
    if (!user32)
        return;
    using EnableNonClientDpiScalingFunction = BOOL(WINAPI*)(HWND);
    // Looked up at run time, because a direct import would keep the program from starting on
    // systems without the function.
    auto enable = reinterpret_cast<EnableNonClientDpiScalingFunction>(
        reinterpret_cast<void*>(GetProcAddress(user32, "EnableNonClientDpiScaling")));
    if (enable)
        enable(window);
    FreeLibrary(user32);
}

// Drops the fraction: at scale 1.25, 1280 becomes 1600 and 10 becomes 12.
int scaled(int logical, double scale)
{
    return static_cast<int>(logical * scale);
}

}  // namespace

Win32Window::Win32Window()
{
    ++activeWindowCount;
}

Win32Window::~Win32Window()
{
    // Counted down first, so that Destroy() sees 0 for the last object and unregisters the class.
    // Overrides of OnDestroy() no longer run from here, so a subclass must release its own things
    // in its own destructor.
    --activeWindowCount;
    Destroy();
}

bool Win32Window::Open(const wchar_t* title, Point origin, Size size)
{
    // Opening again closes the earlier window first; OnDestroy() runs even when there was none.
    Destroy();

    const wchar_t* windowClass = WindowClassRegistry::instance().windowClass(WindowProcedure);

    const POINT target{origin.x, origin.y};
    HMONITOR monitor = MonitorFromPoint(target, MONITOR_DEFAULTTONEAREST);
    // 96 DPI is scale 1. At 144 DPI the scale is 1.5, and a size of 1280 by 720 becomes 1920 by
    // 1080.
    const double scale = TavrinDesktopGetDpiForMonitor(monitor) / 96.0;

    HWND window = CreateWindowExW(0, windowClass, title, WS_OVERLAPPEDWINDOW, scaled(origin.x, scale),
        scaled(origin.y, scale), scaled(size.width, scale), scaled(size.height, scale), nullptr, nullptr,
        GetModuleHandleW(nullptr), this);
    if (!window)
        return false;

    if (HICON icon = LoadIconW(GetModuleHandleW(nullptr), MAKEINTRESOURCEW(IDI_APP_ICON))) {
        SendMessageW(window, WM_SETICON, ICON_BIG, reinterpret_cast<LPARAM>(icon));
        SendMessageW(window, WM_SETICON, ICON_SMALL, reinterpret_cast<LPARAM>(icon));
    }
    ApplyTitleBarTheme(window);

    // Called last, when windowHandle is set and an override can attach its content.
    return OnCreate();
}

bool Win32Window::Show()
{
    return ShowWindow(windowHandle, SW_SHOWNORMAL);
}

void Win32Window::Destroy()
{
    OnDestroy();
    if (windowHandle) {
        // Sends WM_DESTROY before it returns, and that handler calls Destroy() again. OnDestroy()
        // can therefore run twice for one window and must bear it.
        DestroyWindow(windowHandle);
        windowHandle = nullptr;
    }
    if (activeWindowCount == 0)
        WindowClassRegistry::instance().unregisterWindowClass();
}

void Win32Window::AttachContent(HWND content)
{
    childContent = content;
    // The parent is set before the move, since a child's position counts from its parent's client
    // area.
    SetParent(content, windowHandle);
    const RECT frame = ClientRect();
    MoveWindow(content, frame.left, frame.top, frame.right - frame.left, frame.bottom - frame.top, true);
    SetFocus(childContent);
}

void Win32Window::SetQuitWhenClosed(bool quit)
{
    quitWhenClosed = quit;
}

RECT Win32Window::ClientRect() const
{
    RECT frame{};
    GetClientRect(windowHandle, &frame);
    return frame;
}

bool Win32Window::OnCreate()
{
    return true;
}

void Win32Window::OnDestroy()
{
}

LRESULT CALLBACK Win32Window::WindowProcedure(HWND window, UINT message, WPARAM wparam, LPARAM lparam) noexcept
{
    if (message == WM_NCCREATE) {
        auto* create = reinterpret_cast<CREATESTRUCTW*>(lparam);
        auto* self = static_cast<Win32Window*>(create->lpCreateParams);
        SetWindowLongPtrW(window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(self));
        enableNonClientDpiScaling(window);
        // Set before CreateWindowExW returns, so messages sent during creation already find the
        // handle. Those that arrive before WM_NCCREATE find no object and get the default
        // handling.
        self->windowHandle = window;
    } else if (auto* self = reinterpret_cast<Win32Window*>(GetWindowLongPtrW(window, GWLP_USERDATA))) {
        return self->HandleMessage(window, message, wparam, lparam);
    }
    return DefWindowProcW(window, message, wparam, lparam);
}

LRESULT Win32Window::HandleMessage(HWND window, UINT message, WPARAM wparam, LPARAM lparam) noexcept
{
    switch (message) {
    case WM_DESTROY:
        // Cleared first, so that Destroy() does not try to destroy a window that is already going.
        windowHandle = nullptr;
        Destroy();
        if (quitWhenClosed)
            PostQuitMessage(0);
        return 0;

    case WM_DPICHANGED: {
        const auto* suggested = reinterpret_cast<const RECT*>(lparam);
        // Takes the rectangle Windows proposes for the new DPI; the WM_SIZE that follows a changed
        // size refits the content.
        SetWindowPos(window, nullptr, suggested->left, suggested->top, suggested->right - suggested->left,
            suggested->bottom - suggested->top, SWP_NOZORDER | SWP_NOACTIVATE);
        return 0;
    }

    case WM_SIZE:
        if (childContent) {
            const RECT frame = ClientRect();
            MoveWindow(childContent, frame.left, frame.top, frame.right - frame.left, frame.bottom - frame.top, TRUE);
        }
        return 0;

    case WM_ACTIVATE:
        // The frame itself takes no typing, so keyboard focus is passed on to the content.
        if (childContent)
            SetFocus(childContent);
        return 0;

    case WM_DWMCOLORIZATIONCOLORCHANGED:
        ApplyTitleBarTheme(windowHandle);
        return 0;
    }
    return DefWindowProcW(windowHandle, message, wparam, lparam);
}

}  // namespace pemu
