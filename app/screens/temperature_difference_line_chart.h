#pragma once

// The target cold-plate temperature as a difference below the ambient temperature
// (temperature-difference control), with the ambient line and the live operating point.

#include "common/subscription.h"
#include "components/line_chart.h"
#include "models/config.h"

#include <vector>

namespace polarune::app {

class TemperatureDifferenceLineChart : public LineChart {
  Q_OBJECT

 public:
  static constexpr double kDefaultAmbient = 30;
  static constexpr double kMaxAmbient = 40;

  // Takes the ambient temperature once, from Global.fan.envTemp when that is above 0.
  TemperatureDifferenceLineChart(CurveList values, std::vector<int> cpuTempers,
                                 QWidget* parent = nullptr);

  chart::Description mainData() const;
  void setValues(CurveList values);
  void refresh();
  double ambient() const { return ambient_; }

 private:
  CurveList values_;
  std::vector<int> cpuTempers_;
  double ambient_ = kDefaultAmbient;
  Subscription subscription_;
};

}  // namespace polarune::app
