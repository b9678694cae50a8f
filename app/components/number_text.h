#pragma once

// Decimal texts of real numbers as the screens show them.

#include <QString>

namespace polarune::app {

// The shortest decimal form that reads back as exactly the same double, with at least one
// digit after the point: 45 gives "45.0", 45.25 gives "45.25", 0.1 + 0.2 gives
// "0.30000000000000004".
QString shortestDecimal(double value);

}  // namespace polarune::app
