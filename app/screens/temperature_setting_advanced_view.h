#pragma once

// The temperature setting's advanced view: the chart of the control kind over its curve row,
// the scheme drop-down with the ten point fields, and the link to the pump and fan power page.

#include "components/line_chart.h"
#include "screens/temperature_setting_points.h"

#include <QPushButton>
#include <QVBoxLayout>
#include <QWidget>

#include <functional>

namespace polarune::app {

class TemperatureSettingAdvancedView : public QWidget {
  Q_OBJECT

 public:
  // The highest target a point of the two temperature kinds may take; power has no cap.
  static constexpr int kMaxTemperatureTarget = 40;

  TemperatureSettingAdvancedView(std::function<void(int scheme)> onScheme,
                                 std::function<void()> onCommitted, QWidget* parent = nullptr);

  // Shows kind 0 (difference), 1 (temperature) or 2 (power) with row `scheme` of its table.
  // The chart is made anew when the kind changes or `freshChart` is set (the screen opened),
  // so the difference chart takes the current ambient temperature.
  void showKind(int kind, int scheme, bool freshChart);
  void retranslate();

  CurvePointRow* points() const { return points_; }
  LineChart* chart() const { return chart_; }

 private:
  std::function<void()> onCommitted_;
  QVBoxLayout* layout_;
  LineChart* chart_ = nullptr;
  int chartKind_ = -1;
  CurvePointRow* points_;
  QPushButton* powerLink_;
};

}  // namespace polarune::app
