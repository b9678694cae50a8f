#pragma once
// A first-order thermal model of the loop: the water settles between room and CPU
// temperature, lower the harder the fans run; the cold plates settle between water and CPU,
// lower the harder the pump runs. Crude, but live values answer the commands.
#include <chrono>

namespace polarune::coolersim {

class ThermalModel {
 public:
  explicit ThermalModel(double ambient);

  // Moves the temperatures toward their settling points for this long.
  void step(std::chrono::milliseconds elapsed, double cpu, int pumpPercent, int fanPercent);

  double ambient() const { return ambient_; }
  double water() const { return water_; }
  double leftPlate() const { return plate_; }
  // The right plate runs a little warmer, as two plates on one loop do.
  double rightPlate() const { return plate_ + 1.0; }

  // Where water and plates settle for these inputs.
  static double settledWater(double ambient, double cpu, int fanPercent);
  static double settledPlate(double water, double cpu, int pumpPercent);

 private:
  double ambient_;
  double water_;
  double plate_;
};

}  // namespace polarune::coolersim
