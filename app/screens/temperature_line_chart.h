#pragma once

// The target cold-plate temperature over the CPU temperature (temperature control), with the
// live operating point, which follows every tick.

#include "common/subscription.h"
#include "components/line_chart.h"
#include "models/config.h"

#include <vector>

namespace polarune::app {

class TemperatureLineChart : public LineChart {
  Q_OBJECT

 public:
  // `values` is the table row itself, so each redraw shows its current values.
  TemperatureLineChart(CurveList values, std::vector<int> cpuTempers, QWidget* parent = nullptr);

  chart::Description mainData() const;
  void setValues(CurveList values);
  // Builds the description afresh and animates to it.
  void refresh();

 private:
  CurveList values_;
  std::vector<int> cpuTempers_;
  Subscription subscription_;
};

}  // namespace polarune::app
