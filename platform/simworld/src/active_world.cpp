/*
 * Holds the one simulated world of the process and answers questions about its room and CPU
 * temperature. The world is loaded from the environment on first use, or set directly by
 * setActiveWorld, and one mutex guards it together with the position in its list of readings.
 * Callers get copies, so a later replacement doesn't change what they hold.
 */
#include <cstdlib>
#include <mutex>

#include "simworld/climate.h"
#include "simworld/cpu_temperature.h"
#include "simworld/world.h"

namespace polarune::sim {
namespace {

struct Active {
  std::mutex mutex;
  bool loaded = false;
  std::optional<World> world;
  std::size_t nextReading = 0;
  std::optional<double> lastReading;
};

// Never destroyed: the BLE layer's notification thread reads it until the process ends.
Active& active() {
  static Active* a = new Active;
  return *a;
}

std::optional<World> worldFromEnvironment() {
  const char* value = std::getenv("POLARUNE_SIM_WORLD");
  if (value == nullptr || *value == '\0') return std::nullopt;
  if (std::string_view(value) == "demo") return demoWorld();
  return readWorldFile(value);
}

// Caller holds the mutex.
void loadOnce(Active& a) {
  if (!a.loaded) {
    // Set even when no world results, so the environment is consulted once. The loading runs under
    // the mutex and must not call back into the locking functions here.
    a.loaded = true;
    a.world = worldFromEnvironment();
  }
}

}  // namespace

std::optional<World> activeWorld() {
  Active& a = active();
  std::lock_guard lock(a.mutex);
  loadOnce(a);
  return a.world;
}

void setActiveWorld(std::optional<World> world) {
  Active& a = active();
  std::lock_guard lock(a.mutex);
  // Keeps a later loadOnce from overwriting this world with the environment's.
  a.loaded = true;
  // Readers use front() and a modulo by the size, both of which need at least one reading.
  if (world && world->cpuTemperatures.empty()) world->cpuTemperatures.push_back(45.0);
  a.world = std::move(world);
  a.nextReading = 0;
  a.lastReading.reset();
}

std::optional<double> currentCpuTemperature() {
  Active& a = active();
  std::lock_guard lock(a.mutex);
  loadOnce(a);
  if (!a.world) return std::nullopt;
  return a.lastReading ? *a.lastReading : a.world->cpuTemperatures.front();
}

bool simulationSelected() {
  Active& a = active();
  std::lock_guard lock(a.mutex);
  loadOnce(a);
  return a.world.has_value();
}

std::optional<double> nextCpuTemperature() {
  Active& a = active();
  std::lock_guard lock(a.mutex);
  loadOnce(a);
  if (!a.world) return std::nullopt;
  const auto& readings = a.world->cpuTemperatures;
  // Readings of 40 and 50 come out as 40, 50, 40 and so on.
  const double v = readings[a.nextReading % readings.size()];
  a.nextReading = (a.nextReading + 1) % readings.size();
  // Lets currentCpuTemperature repeat this value without advancing the list.
  a.lastReading = v;
  return v;
}

std::optional<double> roomTemperature() {
  Active& a = active();
  std::lock_guard lock(a.mutex);
  loadOnce(a);
  if (!a.world) return std::nullopt;
  return a.world->ambient;
}

std::optional<double> roomHumidity() {
  Active& a = active();
  std::lock_guard lock(a.mutex);
  loadOnce(a);
  if (!a.world) return std::nullopt;
  return a.world->humidity;
}

std::optional<double> roomDewPoint() {
  // Takes no lock itself: both getters lock the mutex, which isn't recursive.
  const auto t = roomTemperature();
  const auto h = roomHumidity();
  if (!t || !h) return std::nullopt;
  return dewPoint(*t, *h);
}

}  // namespace polarune::sim
