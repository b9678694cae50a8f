/*
 * Registers the compiled-in plug-in with the engine; without POLARUNE_WITH_THERMLINK it does
 * nothing.
 */
#include "plugin_registration.h"

#ifdef POLARUNE_WITH_THERMLINK
#include "thermlink/thermlink.h"
#endif

namespace polarune::runner {

void registerPlugins([[maybe_unused]] engine::Engine& engine) {
#ifdef POLARUNE_WITH_THERMLINK
  ThermlinkRegisterWithRegistrar(engine.registrarFor("Thermlink"));
#endif
}

}  // namespace polarune::runner
