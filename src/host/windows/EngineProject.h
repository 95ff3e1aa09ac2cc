#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace pemu {

// Where the UI engine finds the application: paths relative to the host program's folder, which
// the engine resolves itself.
struct EngineProject {
    explicit EngineProject(const std::wstring& dataFolder)
        : assetFolder(dataFolder + L"\\tavrin_assets")
        , icuDataFile(dataFolder + L"\\icudtl.dat")
        , applicationCode(dataFolder + L"\\app.so")
    {
    }

    std::wstring assetFolder;
    std::wstring icuDataFile;
    std::wstring applicationCode;
    // Empty: the application's default entry point.
    std::string entryPointName;
    std::vector<std::string> entryPointArguments;
    // 0: the engine's defaults.
    std::int32_t gpuPreference = 0;
    std::int32_t uiThreadPolicy = 0;
};

}  // namespace pemu
