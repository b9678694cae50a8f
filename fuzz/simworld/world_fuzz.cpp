// A simulated world file, read as POLARUNE_SIM_WORLD names it. A world that reads must keep
// the limits the BLE layer relies on (names and identifiers fit the device records, one
// identifier per cooler, at least one CPU reading), and every cooler it describes must run:
// connected for a few simulated seconds, it produces frames the app can take.
#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <set>
#include <string>
#include <string_view>

#include "coolersim/cooler.h"
#include "simworld/world.h"

using namespace polarune;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::string problem;
  const auto world =
      sim::parseWorld(std::string_view(reinterpret_cast<const char*>(data), size), &problem);
  if (!world) {
    if (problem.empty()) std::abort();
    return 0;
  }
  if (world->cpuTemperatures.empty()) std::abort();
  std::set<std::string> ids;
  for (const auto& config : world->coolers) {
    if (config.name.size() > 259 || config.id.empty() || config.id.size() > 99) std::abort();
    if (config.generation < 0 || config.generation > 7) std::abort();
    if (!ids.insert(config.id).second) std::abort();

    coolersim::Cooler cooler(config);
    cooler.setCpuTemperature(world->cpuTemperatures.front());
    cooler.onConnected();
    for (int second = 0; second < 3; ++second) cooler.advance(std::chrono::seconds(1));
    for (const auto& frame : cooler.takeFrames()) {
      if (frame.empty()) std::abort();
    }
    cooler.onDisconnected();
  }
  return 0;
}
