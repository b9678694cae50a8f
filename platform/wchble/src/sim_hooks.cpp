/*
 * Lets a caller steer the simulated radio from beside the C functions. Installing a world replaces
 * the whole backend, which closes the open handles; the other hooks act on the simulated backend
 * in use, switching to one first if needed.
 */
#include "layer.h"
#include "sim_backend.h"
#include "wchble_sim.h"

namespace polarune::wchble::sim {
namespace {

std::shared_ptr<SimBackend> simBackend() {
  if (auto b = std::dynamic_pointer_cast<SimBackend>(activeBackend())) return b;
  // Another backend is active: bring in the world POLARUNE_SIM_WORLD names, or an empty one.
  auto world = polarune::sim::activeWorld().value_or(polarune::sim::World{});
  // The world is made active before the swap, so the world on record and the one the new backend
  // is built from agree.
  polarune::sim::setActiveWorld(world);
  auto b = std::make_shared<SimBackend>(world);
  replaceBackend(b);
  return b;
}

}  // namespace

void setWorld(polarune::sim::World world) {
  polarune::sim::setActiveWorld(world);
  replaceBackend(std::make_shared<SimBackend>(world));
}

bool loadWorld(std::string_view json, std::string* problem) {
  auto world = polarune::sim::parseWorld(json, problem);
  // A failed parse leaves the current world and its open handles as they were.
  if (!world) return false;
  setWorld(std::move(*world));
  return true;
}

void loadWorldFile(const std::string& path) { setWorld(polarune::sim::readWorldFile(path)); }

int openHandleCount() {
  auto& l = layer();
  std::lock_guard lock(l.mutex);
  return static_cast<int>(l.handles.size());
}

void setRadio(bool on) { simBackend()->setRadio(on); }

std::optional<coolersim::Cooler> cooler(const std::string& id) { return simBackend()->cooler(id); }

bool withCooler(const std::string& id, const std::function<void(coolersim::Cooler&)>& change) {
  return simBackend()->withCooler(id, change);
}

std::optional<int> nextRssi(const std::string& id) { return simBackend()->nextRssi(id); }

}  // namespace polarune::wchble::sim
