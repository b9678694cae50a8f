/*
 * Holds the process-wide layer and picks its backend once, on first use: a simulation if a world
 * is active, else a real radio, else the radio-off one.
 */
#include <utility>

#include "layer.h"
#include "sim_backend.h"
#include "simworld/world.h"

namespace polarune::wchble {
namespace {

std::unique_ptr<Backend> makeRealBackend() {
#ifdef POLARUNE_HAVE_BLUEZ
  if (auto b = makeBluezBackend()) return b;
#endif
  return makeRadioOffBackend();
}

}  // namespace

Layer& layer() {
  static Layer* l = new Layer;
  return *l;
}

std::shared_ptr<Backend> activeBackend() {
  Layer& l = layer();
  // The mutex is not recursive, so callers must not hold it here.
  std::lock_guard lock(l.mutex);
  if (!l.backend) {
    if (auto world = polarune::sim::activeWorld()) {
      l.backend = std::make_shared<SimBackend>(*world);
    } else {
      l.backend = makeRealBackend();
    }
  }
  return l.backend;
}

void replaceBackend(std::shared_ptr<Backend> backend) {
  Layer& l = layer();
  std::shared_ptr<Backend> old;
  // Declared outside the locked block so that connection destructors run after the mutex is
  // released.
  decltype(l.handles) closed;
  {
    std::lock_guard lock(l.mutex);
    old = std::exchange(l.backend, std::move(backend));
    closed.swap(l.handles);
  }
  // Connections close before their old backend goes.
  closed.clear();
  old.reset();
}

}  // namespace polarune::wchble
