/*
 * Ties the embedding library's C handles to C++ object lifetimes. A TavrinViewController builds a
 * TavrinEngine from the project, takes the raw handle out of it and passes it to the library; from
 * then on the engine ends with the controller, and the TavrinEngine only forwards calls. A failed
 * creation leaves the controller handle null, which its later calls check.
 */
#include "engine/TavrinObjects.h"

#include <iostream>

namespace pemu {

TavrinEngine::TavrinEngine(const EngineProject& project)
{
    std::vector<const char*> arguments;
    arguments.reserve(project.entryPointArguments.size());
    for (const std::string& argument : project.entryPointArguments)
        arguments.push_back(argument.c_str());

    // The fields only borrow: they point into project and into the local vector, which is gone
    // when the constructor returns.
    TavrinEngineProperties properties{};
    properties.assetsPath = project.assetFolder.c_str();
    properties.icuDataPath = project.icuDataFile.c_str();
    properties.appLibraryPath = project.applicationCode.c_str();
    properties.entryPoint = project.entryPointName.c_str();
    properties.entryPointArgc = static_cast<int>(arguments.size());
    // data() of an empty vector may be any pointer, while the interface wants null when there are
    // no arguments.
    properties.entryPointArgv = arguments.empty() ? nullptr : arguments.data();
    properties.gpuPreference = project.gpuPreference;
    properties.uiThreadPolicy = project.uiThreadPolicy;
    engine_ = TavrinEngineCreate(&properties);
}

TavrinEngine::~TavrinEngine()
{
    if (engine_ && ownsEngine_)
        TavrinEngineDestroy(engine_);
}

TavrinEngineRef TavrinEngine::RelinquishEngine()
{
    // The handle stays in engine_, so the other methods still work after the handover; only the
    // destructor leaves it alone.
    ownsEngine_ = false;
    return engine_;
}

void TavrinEngine::ReloadSystemFonts()
{
    TavrinEngineReloadSystemFonts(engine_);
}

void TavrinEngine::SetNextFrameCallback(std::function<void()> callback)
{
    // Setting a second callback before the frame replaces the first. The library gets the bare
    // address of this object, which must therefore outlive the pending frame.
    nextFrameCallback_ = std::move(callback);
    TavrinEngineSetNextFrameCallback(
        engine_,
        [](void* userData) {
            auto* self = static_cast<TavrinEngine*>(userData);
            // Taken out first: the callback may arm the next one.
            std::function<void()> callback = std::move(self->nextFrameCallback_);
            // A moved-from std::function has an unspecified state, so it is emptied explicitly.
            self->nextFrameCallback_ = nullptr;
            if (callback)
                callback();
        },
        this);
}

TavrinPluginRegistrarRef TavrinEngine::GetRegistrarForPlugin(const char* pluginName)
{
    return TavrinEngineGetPluginRegistrar(engine_, pluginName);
}

TavrinViewController::TavrinViewController(int width, int height, const EngineProject& project)
{
    engine_ = std::make_unique<TavrinEngine>(project);
    controller_ = TavrinViewControllerCreate(width, height, engine_->RelinquishEngine());
    if (!controller_) {
        std::cerr << "Failed to create view controller." << std::endl;
        return;
    }
    // Without an engine behind the controller the wrapper is dropped, and engine() gives null.
    if (!TavrinViewControllerGetEngine(controller_))
        engine_.reset();
    if (TavrinViewRef view = TavrinViewControllerGetView(controller_))
        view_ = std::make_unique<TavrinView>(view);
}

TavrinViewController::~TavrinViewController()
{
    if (controller_)
        TavrinViewControllerDestroy(controller_);
}

void TavrinViewController::ForceRedraw()
{
    if (controller_)
        TavrinViewControllerForceRedraw(controller_);
}

std::optional<LRESULT> TavrinViewController::HandleTopLevelWindowProc(HWND window, UINT message, WPARAM wparam, LPARAM lparam)
{
    LRESULT result = 0;
    // Zero is a valid result, so an unhandled message is told by nullopt and not by the value.
    if (controller_ && TavrinViewControllerHandleTopLevelWindowProc(controller_, window, message, wparam, lparam, &result))
        return result;
    return std::nullopt;
}

}  // namespace pemu
