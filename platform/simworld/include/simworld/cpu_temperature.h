#pragma once
// The simulated world's CPU temperature, for the bridge's temperature source.
#include <optional>

namespace polarune::sim {

// True when POLARUNE_SIM_WORLD selects a simulated world ("demo" or a world file).
bool simulationSelected();

// The next CPU temperature reading of the active world (a fixed value, or the next entry of
// its list of readings, repeating from the start); nullopt when no world is active.
std::optional<double> nextCpuTemperature();

}  // namespace polarune::sim
