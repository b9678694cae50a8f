#pragma once
// Which temperature sensor stands for the CPU. Pure: it looks only at a table of
// (chip prefix, feature label) pairs, as libsensors reports them, so it can be tested against
// tables recorded on real machines.
//
// Order of preference, first match wins (a chip's features are taken in the order given):
//   1. coretemp   "Package id 0"   Intel package sensor
//   2. coretemp   "Physical id 0"  the same sensor as older kernels label it
//   3. k10temp    "Tdie"           AMD die temperature (Tctl may carry a fan-curve offset)
//   4. k10temp    "Tctl"           AMD control temperature, when there is no Tdie
//   5. zenpower   "Tdie", then "Tctl"
//   6. x86_pkg_temp   its first temperature   Intel package thermal zone
//   7. cpu_thermal    its first temperature   ARM boards (Raspberry Pi and others)
//   8. acpitz         its first temperature   the firmware's thermal zone, last resort
#include <optional>
#include <string>
#include <vector>

namespace thermlink {

struct SensorCandidate {
  std::string chipPrefix;    // sensors_chip_name::prefix, e.g. "coretemp"
  std::string featureLabel;  // sensors_get_label of a temperature feature, e.g. "Package id 0"
};

// The index in `candidates` of the preferred sensor, nullopt when none is a CPU sensor.
std::optional<std::size_t> ChooseCpuSensor(const std::vector<SensorCandidate>& candidates);

}  // namespace thermlink
