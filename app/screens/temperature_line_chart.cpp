/*
 * Builds the whole chart description anew from the curve row and the CPU temperatures whenever
 * something changes. A new row, a colour scheme change and a TemperChangeEvent all end in
 * refresh(), so curve, palette and operating point come from the same moment.
 */
#include "screens/temperature_line_chart.h"

#include "common/events.h"
#include "common/my_localizations.h"
#include "components/chart_common.h"
#include "components/colour_scheme.h"

namespace polarune::app {

using namespace chart;

TemperatureLineChart::TemperatureLineChart(CurveList values, std::vector<int> cpuTempers,
                                           QWidget* parent)
    : LineChart(parent), values_(std::move(values)), cpuTempers_(std::move(cpuTempers)) {
  setObjectName("temperatureLineChart");
  subscription_ = eventBus.on([this](const Event& e) {
    if (typeid(e) == typeid(TemperChangeEvent)) {
      refresh();
    }
  });
  onColourSchemeChange(this, [](auto* chart) { chart->refresh(); });
  setDescription(mainData());
}

void TemperatureLineChart::setValues(CurveList values) {
  values_ = std::move(values);
  refresh();
}

void TemperatureLineChart::refresh() { setDescription(mainData()); }

Description TemperatureLineChart::mainData() const {
  Description d = cpuChartFrame(45, 40);
  d.leftLabel = plateAxisLabel;
  // The right axis carries two captions instead of numbers: position 0 and position 15 get a text,
  // other positions an empty string.
  d.rightLabel = [](double v) -> QString {
    switch (whole(v)) {
      case 0:
        return app::tr("电脑温度");
      case 15:
        return app::tr("设定温度");
      default:
        return {};
    }
  };
  d.name = app::tr("温度控制");
  d.series = {readAs(curve(rowPoints(values_, cpuTempers_), mainPalette(), AreaFill::Below),
                     Reading::Column, "设定温度", kCelsius),
              operatingPoint()};
  // The series number is the position in d.series, 0 for the curve and 1 for the operating point,
  // so reordering that list would swap the texts.
  d.tooltip = [](int series, QPointF p) -> std::optional<TooltipLine> {
    if (series == 0) {
      return TooltipLine{app::tr("设定温度") + " " + oneDecimal(p.y()) + "℃", mainPalette().last()};
    }
    return TooltipLine{app::tr("冷凌板当前温度") + oneDecimal(p.y()) + "℃", kOperatingPointColor};
  };
  return d;
}

}  // namespace polarune::app
