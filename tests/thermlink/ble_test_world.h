#pragma once
// Simulated worlds for the bridge's tests, loaded through the BLE layer's test hooks.
#include <chrono>
#include <string>
#include <vector>

#include "coolersim/cooler_config.h"
#include "simworld/world.h"
#include "wchble_sim.h"

namespace thermlink::test {

inline polarune::coolersim::CoolerConfig SimCooler(std::string name, std::string id,
                                                   int generation = 3) {
  polarune::coolersim::CoolerConfig cooler;
  cooler.name = std::move(name);
  cooler.id = std::move(id);
  cooler.generation = generation;
  cooler.frameInterval = std::chrono::milliseconds{50};
  return cooler;
}

// Replaces the world; every handle of the previous one is closed.
inline void UseWorld(std::vector<polarune::coolersim::CoolerConfig> coolers, bool radio = true) {
  polarune::sim::World world;
  world.radio = radio;
  world.coolers = std::move(coolers);
  polarune::wchble::sim::setWorld(std::move(world));
}

}  // namespace thermlink::test
