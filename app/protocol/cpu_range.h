#pragma once
// Which column of a curve table a CPU temperature selects. The table's ten columns are the
// ten-degree bands from 10 °C; every temperature outside 10 up to 100 °C, and an unreadable
// one, falls to column 9, the hottest (so a failing sensor never leaves the cooler idle).

namespace polarune::app::protocol {

inline constexpr int kCurveColumns = 10;

// 10 <= t < 100 gives floor(t / 10) - 1; everything else, NaN included, gives 9.
int cpuRangeColumn(double t);

}  // namespace polarune::app::protocol
