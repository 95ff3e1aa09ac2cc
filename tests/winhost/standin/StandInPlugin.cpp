// Stand-in for one native plug-in library: attaches itself through the registrar it is given.
// Built once per plug-in with PLUGIN_REGISTER (its registration call) and PLUGIN_ID.

#include "standin/StandInPluginApi.h"

extern "C" __declspec(dllexport) void PLUGIN_REGISTER(TavrinPluginRegistrarRef registrar)
{
    TavrinPluginRegistrarAttach(registrar, PLUGIN_ID);
}
