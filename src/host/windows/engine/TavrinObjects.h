#pragma once

// The thin object layer over the embedding library: engine, view controller and view.

#include "EngineProject.h"
#include "engine/TavrinEmbedding.h"

#include <functional>
#include <memory>
#include <optional>

namespace pemu {

class TavrinEngine {
public:
    explicit TavrinEngine(const EngineProject& project);
    ~TavrinEngine();
    TavrinEngine(const TavrinEngine&) = delete;
    TavrinEngine& operator=(const TavrinEngine&) = delete;

    bool isValid() const { return engine_ != nullptr; }
    void ReloadSystemFonts();
    // Called once, on the message-loop thread, after the engine's next frame.
    void SetNextFrameCallback(std::function<void()> callback);
    TavrinPluginRegistrarRef GetRegistrarForPlugin(const char* pluginName);

private:
    friend class TavrinViewController;
    // The view controller takes the engine over; this object stops owning it.
    TavrinEngineRef RelinquishEngine();

    TavrinEngineRef engine_ = nullptr;
    bool ownsEngine_ = true;
    std::function<void()> nextFrameCallback_;
};

class TavrinView {
public:
    explicit TavrinView(TavrinViewRef view) : view_(view) {}
    HWND GetNativeWindow() const { return TavrinViewGetHWND(view_); }

private:
    TavrinViewRef view_;
};

class TavrinViewController {
public:
    // Creates the engine from the project, hands it over and starts it, and makes the view at
    // the given size in physical pixels.
    TavrinViewController(int width, int height, const EngineProject& project);
    ~TavrinViewController();
    TavrinViewController(const TavrinViewController&) = delete;
    TavrinViewController& operator=(const TavrinViewController&) = delete;

    // Null when the library gave none.
    TavrinEngine* engine() const { return engine_.get(); }
    TavrinView* view() const { return view_.get(); }
    void ForceRedraw();
    // The engine's result when it handled the message.
    std::optional<LRESULT> HandleTopLevelWindowProc(HWND window, UINT message, WPARAM wparam, LPARAM lparam);

private:
    TavrinViewControllerRef controller_ = nullptr;
    std::unique_ptr<TavrinEngine> engine_;
    std::unique_ptr<TavrinView> view_;
};

}  // namespace pemu
