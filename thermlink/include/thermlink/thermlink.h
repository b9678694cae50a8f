#pragma once
// The plug-in library's one export. The runner calls it once, right after the engine exists,
// with the registrar handle the engine gave it; it opens channel "local" and hands the
// plug-in object to the registrar, which owns it from then on.
#include "polarune/engine/plugin_registrar.h"

#if defined(__GNUC__)
#define THERMLINK_EXPORT __attribute__((visibility("default")))
#else
#define THERMLINK_EXPORT
#endif

extern "C" THERMLINK_EXPORT void ThermlinkRegisterWithRegistrar(
    PolarunePluginRegistrarRef registrar);
