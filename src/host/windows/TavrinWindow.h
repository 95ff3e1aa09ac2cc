#pragma once

#include "EngineProject.h"
#include "Win32Window.h"
#include "engine/TavrinObjects.h"

#include <memory>

namespace pemu {

// The main window: hosts the UI engine's view as its content and shows itself once the engine
// has drawn a frame.
class TavrinWindow : public Win32Window {
public:
    explicit TavrinWindow(const EngineProject& project);
    ~TavrinWindow() override;

protected:
    bool OnCreate() override;
    void OnDestroy() override;
    LRESULT HandleMessage(HWND window, UINT message, WPARAM wparam, LPARAM lparam) noexcept override;

private:
    void releaseViewController();

    EngineProject project;
    std::unique_ptr<TavrinViewController> viewController;
};

}  // namespace pemu
