#pragma once

// The C interface of the UI engine's Windows embedding library (tavrin_windows.dll), as far as the
// host uses it. The library is a load-time import; its import library is made from
// tavrin_windows.def.

#include <windows.h>

#include <stdint.h>

#ifdef TAVRIN_EMBEDDING_IMPLEMENTATION
#define TAVRIN_API extern "C" __declspec(dllexport)
#else
#define TAVRIN_API extern "C" __declspec(dllimport)
#endif

typedef struct TavrinEngineState* TavrinEngineRef;
typedef struct TavrinViewControllerState* TavrinViewControllerRef;
typedef struct TavrinViewState* TavrinViewRef;
typedef struct TavrinPluginRegistrarState* TavrinPluginRegistrarRef;

typedef void (*TavrinFrameCallback)(void* userData);

struct TavrinEngineProperties {
    const wchar_t* assetsPath;
    const wchar_t* icuDataPath;
    const wchar_t* appLibraryPath;
    // Empty or null: the application's default entry point.
    const char* entryPoint;
    int entryPointArgc;
    // Null when there are no arguments.
    const char** entryPointArgv;
    int32_t gpuPreference;
    int32_t uiThreadPolicy;
};

TAVRIN_API TavrinEngineRef TavrinEngineCreate(const TavrinEngineProperties* properties);
// Only for an engine that no view controller has taken over.
TAVRIN_API bool TavrinEngineDestroy(TavrinEngineRef engine);
TAVRIN_API void TavrinEngineReloadSystemFonts(TavrinEngineRef engine);
TAVRIN_API void TavrinEngineSetNextFrameCallback(TavrinEngineRef engine, TavrinFrameCallback callback, void* userData);
TAVRIN_API TavrinPluginRegistrarRef TavrinEngineGetPluginRegistrar(TavrinEngineRef engine, const char* pluginName);

// Takes the engine over, starts it and makes a view of the given size in physical pixels; null
// when it cannot.
TAVRIN_API TavrinViewControllerRef TavrinViewControllerCreate(int width, int height, TavrinEngineRef engine);
TAVRIN_API void TavrinViewControllerDestroy(TavrinViewControllerRef controller);
TAVRIN_API TavrinEngineRef TavrinViewControllerGetEngine(TavrinViewControllerRef controller);
TAVRIN_API TavrinViewRef TavrinViewControllerGetView(TavrinViewControllerRef controller);
TAVRIN_API void TavrinViewControllerForceRedraw(TavrinViewControllerRef controller);
// True when the engine handled the message; its result is then in *result.
TAVRIN_API bool TavrinViewControllerHandleTopLevelWindowProc(TavrinViewControllerRef controller, HWND window,
    UINT message, WPARAM wparam, LPARAM lparam, LRESULT* result);

TAVRIN_API HWND TavrinViewGetHWND(TavrinViewRef view);

TAVRIN_API UINT TavrinDesktopGetDpiForMonitor(HMONITOR monitor);
// Points the engine's own output streams at the process's present standard output and error.
TAVRIN_API void TavrinDesktopResyncOutputStreams();
