#pragma once
// The simulated world: whether the radio is on, the CPU temperature readings, and the coolers
// in range. POLARUNE_SIM_WORLD selects it once per process: unset = none (real backends),
// "demo" = the built-in demo world, anything else = the path of a JSON world file
// (format in docs/sim-world.md).
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "coolersim/cooler_config.h"

namespace polarune::sim {

struct World {
  bool radio = true;
  std::vector<double> cpuTemperatures{45.0};  // used in turn, repeating; never empty
  double ambient = 26.0;           // room temperature, °C; a cooler's own "ambient" overrides it
  std::optional<double> humidity;  // relative humidity of the room, %
  std::vector<coolersim::CoolerConfig> coolers;
};

// Reads a world from JSON text. On a syntax error or a wrong type, returns nullopt and says
// what is wrong in *problem.
std::optional<World> parseWorld(std::string_view json, std::string* problem);

// Reads a world file. When it cannot be read or parsed, writes one line naming the file and
// the problem to standard error and returns the fallback: no coolers, radio on.
World readWorldFile(const std::string& path);

World demoWorld();

// The world POLARUNE_SIM_WORLD selects, read on the first call of any function below;
// nullopt when the variable is unset or empty.
std::optional<World> activeWorld();

// Replaces the active world (nullopt: no simulation); the CPU readings start again from the
// first. For tests and the simulated BLE layer's test hooks.
void setActiveWorld(std::optional<World> world);

// The CPU temperature the active world's coolers see: the reading last handed out by
// nextCpuTemperature(), or the first reading before that; nullopt without a world.
std::optional<double> currentCpuTemperature();

}  // namespace polarune::sim
