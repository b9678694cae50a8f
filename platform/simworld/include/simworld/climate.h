#pragma once
// The room of the active simulated world: its temperature and relative humidity, and the
// dew point they give, so a plate colder than that can be told to collect condensation.
#include <optional>

namespace polarune::sim {

// Room temperature of the active world, °C; nullopt without a world.
std::optional<double> roomTemperature();
// Relative humidity of the active world, %; nullopt without a world or when it sets none.
std::optional<double> roomHumidity();
// The active world's dew point, °C; nullopt unless both of the above are known.
std::optional<double> roomDewPoint();

// Dew point of air at `celsius` and `relativeHumidity` % (Magnus formula, good to about
// 0.4 °C between -45 and 60 °C). A humidity of 0 or less has no dew point: nullopt.
std::optional<double> dewPoint(double celsius, double relativeHumidity);

}  // namespace polarune::sim
