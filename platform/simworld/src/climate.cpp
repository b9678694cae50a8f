/*
 * Computes the dew point from air temperature and relative humidity by the Magnus formula, with no
 * value for humidity that is not above zero.
 */
#include "simworld/climate.h"

#include <algorithm>
#include <cmath>

namespace polarune::sim {

std::optional<double> dewPoint(double celsius, double relativeHumidity) {
  // Written as a negated test so that NaN is refused along with zero, whose logarithm would be
  // minus infinity.
  if (!(relativeHumidity > 0)) return std::nullopt;
  constexpr double b = 17.62;
  constexpr double c = 243.12;
  const double gamma =
      std::log(std::min(relativeHumidity, 100.0) / 100.0) + b * celsius / (c + celsius);
  return c * gamma / (b - gamma);
}

}  // namespace polarune::sim
