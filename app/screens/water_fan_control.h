#pragma once

// The pump and fan power page, opened over the home page from the temperature setting's
// advanced view. It picks the pump and fan power curves of the automatic control: a preset
// scheme or a custom row edited point by point. It keeps no state of its own: scheme choices
// go straight into the settings in memory and edits into the tables' custom rows, so the
// control uses them at once; "保存" stores them, "返回" only closes.

#include "components/applied_mark.h"
#include "screens/temperature_setting_points.h"
#include "screens/water_fan_power_line_chart.h"

#include <QLabel>
#include <QPushButton>
#include <QWidget>

namespace polarune::app {

class WaterFanControl : public QWidget {
  Q_OBJECT

 public:
  // A cap on every point: powers are percentages.
  static constexpr int kMaxPower = 100;

  // Opening: the stored custom power curves become the tables' custom rows again.
  explicit WaterFanControl(QWidget* parent = nullptr);

  // Shows the chart and both rows from the settings and tables afresh.
  void redraw();

  CurvePointRow* waterRow() const { return waterRow_; }
  CurvePointRow* fanRow() const { return fanRow_; }
  WaterFanPowerLineChart* chart() const { return chart_; }

 private:
  void save();

  WaterFanPowerLineChart* chart_;
  QLabel* waterLabel_;
  QLabel* fanLabel_;
  CurvePointRow* waterRow_;
  CurvePointRow* fanRow_;
  QPushButton* backButton_;
  QPushButton* saveButton_;
  AppliedMark* applied_;
};

}  // namespace polarune::app
