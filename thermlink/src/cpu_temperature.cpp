/*
 * Reads one temperature per call, either from the simulated world or from a libsensors input
 * picked on the first real read. The choice is kept in one shared record, and its mutex covers
 * starting, reading and shutting down. Shutting down puts the record back to its initial state, so
 * a later read searches again.
 */
#include "cpu_temperature.h"

#include <sensors/sensors.h>

#include <cmath>
#include <cstdlib>
#include <mutex>
#include <vector>

#include "console.h"
#include "sensor_choice.h"
#include "simworld/cpu_temperature.h"

namespace thermlink {
namespace {

struct CpuSensorSource {
  std::mutex startLock;  // guards everything below
  bool started = false;
  bool libsensorsOpen = false;
  const sensors_chip_name* chip = nullptr;
  int inputNumber = -1;
  bool complained = false;
};

CpuSensorSource& Source() {
  static CpuSensorSource* source = new CpuSensorSource;  // never destroyed, like the library
  return *source;
}

void Start(CpuSensorSource& source) {
  // Set before anything can fail, so a failed start or a search without a match is not repeated on
  // each call; chip then stays null.
  source.started = true;
  if (sensors_init(nullptr) != 0) return;
  source.libsensorsOpen = true;

  struct Input {
    const sensors_chip_name* chip;
    int number;
  };
  // Filled in step with inputs, so the index that ChooseCpuSensor returns for one list picks the
  // chip and number in the other.
  std::vector<SensorCandidate> candidates;
  std::vector<Input> inputs;
  int chipIndex = 0;
  while (const sensors_chip_name* chip = sensors_get_detected_chips(nullptr, &chipIndex)) {
    int featureIndex = 0;
    while (const sensors_feature* feature = sensors_get_features(chip, &featureIndex)) {
      if (feature->type != SENSORS_FEATURE_TEMP) continue;
      const sensors_subfeature* input =
          sensors_get_subfeature(chip, feature, SENSORS_SUBFEATURE_TEMP_INPUT);
      if (input == nullptr) continue;
      char* label = sensors_get_label(chip, feature);
      candidates.push_back({chip->prefix ? chip->prefix : "", label ? label : ""});
      // libsensors allocates the label for the caller; the candidate already holds its own copy.
      std::free(label);
      inputs.push_back({chip, input->number});
    }
  }
  if (std::optional<std::size_t> chosen = ChooseCpuSensor(candidates)) {
    source.chip = inputs[*chosen].chip;
    source.inputNumber = inputs[*chosen].number;
  }
}

void ComplainOnce(CpuSensorSource& source, const char* why) {
  if (source.complained) return;
  source.complained = true;
  PrintLine(std::string("cpuTemper: ") + why + "; replying 0");
}

}  // namespace

double ReadCpuTemperature() {
  if (polarune::sim::simulationSelected()) {
    std::optional<double> reading = polarune::sim::nextCpuTemperature();
    // Halves round away from zero: 54.5 becomes 55.
    return reading ? std::round(*reading) : 0.0;
  }
  CpuSensorSource& source = Source();
  // The read happens under the lock too: it is short, and teardown's release of libsensors
  // can then never run in the middle of it.
  std::lock_guard lock(source.startLock);
  if (!source.started) Start(source);
  if (source.chip == nullptr) {
    ComplainOnce(source, "no CPU temperature sensor found");
    return 0.0;
  }
  double celsius = 0.0;
  if (sensors_get_value(source.chip, source.inputNumber, &celsius) != 0 ||
      !std::isfinite(celsius)) {
    ComplainOnce(source, "the CPU temperature sensor could not be read");
    return 0.0;
  }
  return std::round(celsius);
}

void ShutDownCpuTemperature() {
  CpuSensorSource& source = Source();
  std::lock_guard lock(source.startLock);
  if (source.libsensorsOpen) sensors_cleanup();
  source.started = false;
  source.libsensorsOpen = false;
  // The pointer belongs to libsensors and is invalid after sensors_cleanup, so it must be dropped
  // here.
  source.chip = nullptr;
  source.inputNumber = -1;
  source.complained = false;
}

}  // namespace thermlink
