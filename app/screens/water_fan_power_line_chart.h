#pragma once

// The pump power and the fan power over the CPU temperature, two series in one chart.
// Redrawn by its owner.

#include "components/line_chart.h"
#include "models/config.h"

#include <vector>

namespace polarune::app {

class WaterFanPowerLineChart : public LineChart {
  Q_OBJECT

 public:
  WaterFanPowerLineChart(CurveList fanPowers, CurveList waterPowers, std::vector<int> cpuTempers,
                         QWidget* parent = nullptr);

  chart::Description mainData() const;
  void setRows(CurveList fanPowers, CurveList waterPowers);
  void refresh();

 private:
  CurveList fanPowers_;
  CurveList waterPowers_;
  std::vector<int> cpuTempers_;
};

}  // namespace polarune::app
