#pragma once
// A lumped thermal model of a thermoelectric cooler on a water loop. The CPU's heat enters
// the cold plates; the thermoelectric elements pump it, together with their own electrical
// power, into the water; the radiator's fans carry it from the water to the room. The plates
// are driven toward the control target as far as the elements can pull them below the water
// at this heat load and pump flow; with the elements off they drift up to the water.
// Equations and constants in docs/sim-world.md.
#include <chrono>
#include <optional>

namespace polarune::coolersim {

// What the plates are driven toward: kind 1 the room temperature minus `value` °C, kind 2
// `value` °C, kind 3 a fall below the water of `value` % of what the elements can do.
struct PlateControl {
  int kind = 1;
  int value = 0;
};

struct ThermalInputs {
  double cpu = 45;      // °C, the CPU reading: its excess over the room is the heat load
  int pumpPercent = 0;  // 0 to 100
  int fanPercent = 0;   // 0 to 100
  std::optional<PlateControl> control;  // none: the elements are off (standby, no mode)
};

class ThermalModel {
 public:
  explicit ThermalModel(double ambient);

  // Moves the temperatures forward by this long with these inputs held.
  void step(std::chrono::milliseconds elapsed, const ThermalInputs& in);

  double ambient() const { return ambient_; }
  double water() const { return water_; }
  double leftPlate() const { return plate_; }
  // The right plate sits a little further along the loop and reads slightly warmer.
  double rightPlate() const { return plate_ + kRightPlateOffset; }
  // Electrical power of the thermoelectric elements now, W (0 while they are off).
  double elementWatts() const { return elementWatts_; }

  // Parts of the model, for hosts and tests.
  static double heatLoadWatts(double ambient, double cpu);
  static double radiatorWattsPerKelvin(int fanPercent);
  // How far below the water the elements can hold the plates at this load and pump power, K.
  static double maxFall(double loadWatts, int pumpPercent);
  // Where the plates settle for this water temperature and these inputs.
  static double settledPlate(double ambient, double water, const ThermalInputs& in);

  static constexpr double kRightPlateOffset = 0.4;

 private:
  void substep(double seconds, const ThermalInputs& in);

  double ambient_;
  double water_;
  double plate_;
  double elementWatts_ = 0;
};

}  // namespace polarune::coolersim
