#pragma once
// Registers the plug-ins linked into the runner with a newly made engine.
#include "polarune/engine/engine.h"

namespace polarune::runner {

void registerPlugins(engine::Engine& engine);

}  // namespace polarune::runner
