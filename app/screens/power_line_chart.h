#pragma once

// The cooling power over the CPU temperature (power control). Redrawn by its owner.

#include "components/line_chart.h"
#include "models/config.h"

#include <vector>

namespace polarune::app {

class PowerLineChart : public LineChart {
  Q_OBJECT

 public:
  PowerLineChart(CurveList values, std::vector<int> cpuTempers, QWidget* parent = nullptr);

  chart::Description mainData() const;
  void setValues(CurveList values);
  void refresh();

 private:
  CurveList values_;
  std::vector<int> cpuTempers_;
};

}  // namespace polarune::app
