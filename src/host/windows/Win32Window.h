#pragma once

#include <windows.h>

namespace pemu {

// A DPI-aware top-level window whose messages reach the object, with one child content window
// that always fills its client area.
class Win32Window {
public:
    struct Point {
        int x;
        int y;
    };
    struct Size {
        int width;
        int height;
    };

    Win32Window();
    virtual ~Win32Window();
    Win32Window(const Win32Window&) = delete;
    Win32Window& operator=(const Win32Window&) = delete;

    // Creates the window hidden, at a position and size in logical pixels scaled for the monitor
    // nearest the origin. True when the window exists and OnCreate agreed.
    bool Open(const wchar_t* title, Point origin, Size size);
    // True when the window was visible before.
    bool Show();
    void Destroy();
    void AttachContent(HWND content);
    void SetQuitWhenClosed(bool quitWhenClosed);
    // Physical pixels, origin 0, 0.
    RECT ClientRect() const;

protected:
    virtual LRESULT HandleMessage(HWND window, UINT message, WPARAM wparam, LPARAM lparam) noexcept;
    virtual bool OnCreate();
    virtual void OnDestroy();

private:
    static LRESULT CALLBACK WindowProcedure(HWND window, UINT message, WPARAM wparam, LPARAM lparam) noexcept;

    bool quitWhenClosed = false;
    HWND windowHandle = nullptr;
    HWND childContent = nullptr;
};

}  // namespace pemu
