#include "coolersim/thermal_model.h"

#include <algorithm>
#include <cmath>

namespace polarune::coolersim {
namespace {

constexpr double kLoadWattsPerKelvin = 2.0;      // CPU heat per degree of CPU above the room
constexpr double kRadiatorStill = 3.0;           // W/K with the fans stopped
constexpr double kRadiatorFans = 27.0;           // W/K more at full fan power
constexpr double kMaxFallUnloaded = 30.0;        // K below the water with no heat load
constexpr double kMaxLoadWatts = 180.0;          // load at which the elements can do no more
constexpr double kFullFlowPumpPercent = 40.0;    // pump power from which flow no longer limits
constexpr double kElementWattsPerKelvin = 3.0;   // electrical power per degree of fall
constexpr double kWaterJoulesPerKelvin = 900.0;  // water, block and radiator together
constexpr double kPlateSeconds = 6.0;            // the plates follow their drive this fast
constexpr double kMaxSubstepSeconds = 0.25;      // water and plates are coupled: small steps

}  // namespace

ThermalModel::ThermalModel(double ambient) : ambient_(ambient), water_(ambient), plate_(ambient) {}

double ThermalModel::heatLoadWatts(double ambient, double cpu) {
  return kLoadWattsPerKelvin * std::max(0.0, cpu - ambient);
}

double ThermalModel::radiatorWattsPerKelvin(int fanPercent) {
  return kRadiatorStill + kRadiatorFans * std::clamp(fanPercent, 0, 100) / 100.0;
}

double ThermalModel::maxFall(double loadWatts, int pumpPercent) {
  const double flow = std::min(1.0, std::clamp(pumpPercent, 0, 100) / kFullFlowPumpPercent);
  return kMaxFallUnloaded * flow * std::max(0.0, 1.0 - loadWatts / kMaxLoadWatts);
}

double ThermalModel::settledPlate(double ambient, double water, const ThermalInputs& in) {
  if (!in.control) return water;
  const double fall = maxFall(heatLoadWatts(ambient, in.cpu), in.pumpPercent);
  double wanted = water;
  switch (in.control->kind) {
    case 1:
      wanted = ambient - in.control->value;
      break;
    case 2:
      wanted = in.control->value;
      break;
    case 3:
      wanted = water - fall * std::clamp(in.control->value, 0, 100) / 100.0;
      break;
    default:
      break;
  }
  // The elements only cool, and no further than they can at this load.
  return std::clamp(wanted, water - fall, water);
}

void ThermalModel::substep(double seconds, const ThermalInputs& in) {
  const double target = settledPlate(ambient_, water_, in);
  plate_ = target + (plate_ - target) * std::exp(-seconds / kPlateSeconds);
  elementWatts_ = in.control ? kElementWattsPerKelvin * std::max(0.0, water_ - plate_) : 0.0;
  const double inWatts = heatLoadWatts(ambient_, in.cpu) + elementWatts_;
  const double outWatts = radiatorWattsPerKelvin(in.fanPercent) * (water_ - ambient_);
  water_ += (inWatts - outWatts) * seconds / kWaterJoulesPerKelvin;
}

void ThermalModel::step(std::chrono::milliseconds elapsed, const ThermalInputs& in) {
  double seconds = std::chrono::duration<double>(elapsed).count();
  while (seconds > 0) {
    const double dt = std::min(seconds, kMaxSubstepSeconds);
    substep(dt, in);
    seconds -= dt;
  }
}

}  // namespace polarune::coolersim
