#include "coolersim/thermal_model.h"

#include <algorithm>
#include <cmath>

namespace polarune::coolersim {
namespace {

// Time constants: the water mass reacts slowly, the plates quickly.
constexpr double kWaterSeconds = 20.0;
constexpr double kPlateSeconds = 5.0;

double relax(double value, double target, double seconds, double tau) {
  return target + (value - target) * std::exp(-seconds / tau);
}

}  // namespace

ThermalModel::ThermalModel(double ambient) : ambient_(ambient), water_(ambient), plate_(ambient) {}

double ThermalModel::settledWater(double ambient, double cpu, int fanPercent) {
  const double fan = std::clamp(fanPercent, 0, 100) / 100.0;
  return ambient + std::max(0.0, cpu - ambient) * (0.45 - 0.30 * fan);
}

double ThermalModel::settledPlate(double water, double cpu, int pumpPercent) {
  const double pump = std::clamp(pumpPercent, 0, 100) / 100.0;
  return water + std::max(0.0, cpu - water) * (0.50 - 0.35 * pump);
}

void ThermalModel::step(std::chrono::milliseconds elapsed, double cpu, int pumpPercent,
                        int fanPercent) {
  const double seconds = std::chrono::duration<double>(elapsed).count();
  if (seconds <= 0) {
    return;
  }
  water_ = relax(water_, settledWater(ambient_, cpu, fanPercent), seconds, kWaterSeconds);
  plate_ = relax(plate_, settledPlate(water_, cpu, pumpPercent), seconds, kPlateSeconds);
}

}  // namespace polarune::coolersim
