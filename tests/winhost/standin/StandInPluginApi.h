#pragma once

// What the stand-in plug-ins call on the stand-in engine: record that a plug-in attached itself
// through a registrar.

#include "engine/TavrinEmbedding.h"

#ifdef TAVRIN_EMBEDDING_IMPLEMENTATION
#define STANDIN_PLUGIN_API extern "C" __declspec(dllexport)
#else
#define STANDIN_PLUGIN_API extern "C" __declspec(dllimport)
#endif

STANDIN_PLUGIN_API void TavrinPluginRegistrarAttach(TavrinPluginRegistrarRef registrar, const char* plugin);
