#include <cmath>
#include <numbers>

#include "simworld/world.h"

namespace polarune::sim {

World demoWorld() {
  World w;
  // A CPU warming from 45 °C to a 60 °C peak and back over 48 readings (72 s at the bridge's
  // 1.5 s tick), so automatic control has something to follow.
  w.cpuTemperatures.clear();
  constexpr int kReadings = 48;
  for (int i = 0; i < kReadings; ++i) {
    const double v = 45.0 + 15.0 * std::sin(2 * std::numbers::pi * i / kReadings);
    w.cpuTemperatures.push_back(std::round(std::max(v, 38.0) * 10) / 10);
  }

  w.ambient = 26;
  w.humidity = 50;  // dew point about 15 °C: the plates stay dry

  // A new-protocol cooler in automatic mode, close by; its plates settle below the room.
  coolersim::CoolerConfig x1;
  x1.name = "Polarune-X1";
  x1.id = "AA:BB:CC:DD:EE:01";
  x1.generation = 3;
  x1.firmware1 = 7.5;
  x1.firmware2 = 2.0;
  x1.mode = 4;
  x1.rssi = {-52, -55, -53, -57, -54};
  w.coolers.push_back(x1);

  // An older new-protocol firmware at the edge of range: a weak, wavering signal.

  coolersim::CoolerConfig s2;
  s2.name = "Polarune-S2";
  s2.id = "AA:BB:CC:DD:EE:02";
  s2.generation = 1;
  s2.firmware1 = 7.2;
  s2.firmware2 = 1.3;
  s2.mode = 1;
  s2.rssi = {-89, -92, -87, -94, -90};
  w.coolers.push_back(s2);

  // The old protocol: built-in modes only.

  coolersim::CoolerConfig classic;
  classic.name = "Polarune-Classic";
  classic.id = "AA:BB:CC:DD:EE:03";
  classic.generation = 0;
  classic.mode = 0;
  classic.rssi = {-68, -70, -67};
  w.coolers.push_back(classic);

  for (auto& c : w.coolers) c.ambient = w.ambient;
  return w;
}

}  // namespace polarune::sim
