/*
 * Connects the four native plug-ins to the engine, giving each a registrar requested under its own
 * name. Because the functions are load-time imports, the program does not start at all when one of
 * the libraries is absent.
 */
#include "NativePlugins.h"

// Each plug-in library exports one registration call (a load-time import, see its .def file).
extern "C" {
__declspec(dllimport) void FileSelectionPluginRegisterWithRegistrar(TavrinPluginRegistrarRef registrar);
__declspec(dllimport) void ProtectedStoragePluginRegisterWithRegistrar(TavrinPluginRegistrarRef registrar);
__declspec(dllimport) void LocalAuthPluginRegisterWithRegistrar(TavrinPluginRegistrarRef registrar);
__declspec(dllimport) void PrintingPluginRegisterWithRegistrar(TavrinPluginRegistrarRef registrar);
}

namespace pemu {

// Needs a live engine; TavrinWindow::OnCreate() checks for one first and registers before it
// attaches the view.
void RegisterNativePlugins(TavrinEngine& engine)
{
    FileSelectionPluginRegisterWithRegistrar(engine.GetRegistrarForPlugin("FileSelectionPlugin"));
    ProtectedStoragePluginRegisterWithRegistrar(engine.GetRegistrarForPlugin("ProtectedStoragePlugin"));
    LocalAuthPluginRegisterWithRegistrar(engine.GetRegistrarForPlugin("LocalAuthPlugin"));
    PrintingPluginRegisterWithRegistrar(engine.GetRegistrarForPlugin("PrintingPlugin"));
}

}  // namespace pemu
