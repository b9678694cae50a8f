/*
 * Picks the CPU's temperature sensor by trying a ranked table of chip and label pairs against the
 * candidates.
 */
#include "sensor_choice.h"

#include <array>
#include <string_view>

namespace thermlink {
namespace {

struct Preference {
  std::string_view chipPrefix;
  std::string_view featureLabel;  // empty: the chip's first temperature, whatever its label
};

constexpr std::array<Preference, 9> kPreferences = {{
    {"coretemp", "Package id 0"},
    {"coretemp", "Physical id 0"},
    {"k10temp", "Tdie"},
    {"k10temp", "Tctl"},
    {"zenpower", "Tdie"},
    {"zenpower", "Tctl"},
    {"x86_pkg_temp", ""},
    {"cpu_thermal", ""},
    {"acpitz", ""},
}};

}  // namespace

// The table is the outer loop, so rank beats position: for k10temp "Tctl" at 0 and k10temp "Tdie"
// at 1 the result is 1, as the "Tdie" row is tried first. Equal candidates give the lowest index.
std::optional<std::size_t> ChooseCpuSensor(const std::vector<SensorCandidate>& candidates) {
  for (const Preference& preference : kPreferences) {
    for (std::size_t i = 0; i < candidates.size(); ++i) {
      const SensorCandidate& candidate = candidates[i];
      if (candidate.chipPrefix != preference.chipPrefix) continue;
      if (preference.featureLabel.empty() || candidate.featureLabel == preference.featureLabel) {
        return i;
      }
    }
  }
  return std::nullopt;
}

}  // namespace thermlink
