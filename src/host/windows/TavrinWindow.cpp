#include "TavrinWindow.h"

#include "NativePlugins.h"

#include <utility>

namespace pemu {

TavrinWindow::TavrinWindow(const EngineProject& project)
    : project(project)
{
}

TavrinWindow::~TavrinWindow()
{
    releaseViewController();
}

void TavrinWindow::releaseViewController()
{
    // Cleared first: messages sent while the engine shuts down (the view's own destruction
    // notifies its parent) find no controller.
    std::unique_ptr<TavrinViewController> releasing = std::move(viewController);
    releasing.reset();
}

bool TavrinWindow::OnCreate()
{
    if (!Win32Window::OnCreate())
        return false;

    const RECT frame = ClientRect();
    // The one held before goes only once the new one is in place.
    std::unique_ptr<TavrinViewController> previous = std::exchange(viewController,
        std::make_unique<TavrinViewController>(frame.right - frame.left, frame.bottom - frame.top, project));
    previous.reset();
    if (!viewController->engine() || !viewController->view())
        return false;

    RegisterNativePlugins(*viewController->engine());
    AttachContent(viewController->view()->GetNativeWindow());
    viewController->engine()->SetNextFrameCallback([this] { Show(); });
    viewController->ForceRedraw();
    return true;
}

void TavrinWindow::OnDestroy()
{
    releaseViewController();
    Win32Window::OnDestroy();
}

LRESULT TavrinWindow::HandleMessage(HWND window, UINT message, WPARAM wparam, LPARAM lparam) noexcept
{
    if (viewController) {
        if (const std::optional<LRESULT> result = viewController->HandleTopLevelWindowProc(window, message, wparam, lparam))
            return *result;
    }
    if (message == WM_FONTCHANGE && viewController && viewController->engine())
        viewController->engine()->ReloadSystemFonts();
    return Win32Window::HandleMessage(window, message, wparam, lparam);
}

}  // namespace pemu
