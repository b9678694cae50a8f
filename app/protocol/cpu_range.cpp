#include "protocol/cpu_range.h"

namespace polarune::app::protocol {

int cpuRangeColumn(double t) {
  // Breakpoints 10, 20, ... 100: the first band whose lower bound t reaches and whose upper
  // bound it stays below wins; written as comparisons so NaN matches none of them.
  for (int i = 0; i + 1 < kCurveColumns; ++i) {
    const double low = 10.0 * (i + 1);
    if (t >= low && t < low + 10.0) return i;
  }
  return kCurveColumns - 1;
}

}  // namespace polarune::app::protocol
