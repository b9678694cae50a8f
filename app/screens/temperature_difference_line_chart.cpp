/*
 * Draws the target temperature as a curve held a set difference below the ambient temperature,
 * with the ambient level as a flat line and the operating point beside it. mainData builds the
 * whole description from the stored values, and each change of values, temperature event or colour
 * scheme runs it again through refresh.
 */
#include "screens/temperature_difference_line_chart.h"

#include "common/events.h"
#include "common/global.h"
#include "common/my_localizations.h"
#include "components/chart_common.h"
#include "components/colour_scheme.h"
#include "components/number_text.h"

#include <algorithm>

namespace polarune::app {

using namespace chart;

TemperatureDifferenceLineChart::TemperatureDifferenceLineChart(CurveList values,
                                                               std::vector<int> cpuTempers,
                                                               QWidget* parent)
    : LineChart(parent), values_(std::move(values)), cpuTempers_(std::move(cpuTempers)) {
  setObjectName("temperatureDifferenceLineChart");
  // A missing, zero or negative reading leaves ambient_ at its initial value; higher ones are
  // capped at kMaxAmbient. This happens only here, so refresh goes on using the ambient
  // temperature from construction.
  const int env = Global::instance().fan.envTemp.value_or(0);
  if (env > 0) {
    ambient_ = std::min<double>(env, kMaxAmbient);
  }
  subscription_ = eventBus.on([this](const Event& e) {
    // The handler receives every event, and typeid compares the exact type, so a class derived
    // from TemperChangeEvent would not trigger a refresh.
    if (typeid(e) == typeid(TemperChangeEvent)) {
      refresh();
    }
  });
  onColourSchemeChange(this, [](auto* chart) { chart->refresh(); });
  setDescription(mainData());
}

void TemperatureDifferenceLineChart::setValues(CurveList values) {
  values_ = std::move(values);
  refresh();
}

void TemperatureDifferenceLineChart::refresh() { setDescription(mainData()); }

Description TemperatureDifferenceLineChart::mainData() const {
  // A local copy lets the label function capture the number by value rather than the chart.
  const double ambient = ambient_;
  Description d = cpuChartFrame(45, 40);
  d.leftLabel = plateAxisLabel;
  d.rightLabel = [ambient](double v) -> QString {
    const int i = whole(v);
    // Checked before the fixed labels, so at an ambient of 15 that height shows the ambient label
    // instead of the one in the switch.
    if (i == ambient) {
      return app::tr("环境温度") + "\n" + shortestDecimal(ambient) + "℃";
    }
    switch (i) {
      case 0:
        return app::tr("电脑温度");
      case 15:
        return app::tr("设定温度");
      default:
        return {};
    }
  };
  // The difference is a distance below the ambient temperature.
  Series target =
      curve(rowPoints(
                values_, cpuTempers_, [](double a, double value) { return a - value; }, ambient),
            mainPalette(), AreaFill::AboveToLine);
  target.areaLineY = ambient;
  Series line;
  line.points = {QPointF(1, ambient), QPointF(103, ambient)};
  line.colors = {kAmbientLineColor};
  line.curved = false;
  line.dots = false;
  line.roundCap = false;
  d.name = app::tr("温差控制");
  // The order matters: the tooltip below picks its text and colour by series index, 0 for the
  // target, 1 for the ambient line and the rest for the operating point.
  d.series = {readAs(target, Reading::Column, "设定温度", kCelsius),
              readAs(line, Reading::Level, "当前环境温度", kCelsius), operatingPoint()};
  d.tooltip = [](int series, QPointF p) -> std::optional<TooltipLine> {
    switch (series) {
      case 0:
        return TooltipLine{app::tr("设定温度") + " " + oneDecimal(p.y()) + "℃",
                           mainPalette().last()};
      case 1:
        return TooltipLine{app::tr("当前环境温度") + " " + oneDecimal(p.y()) + "℃",
                           kAmbientLineColor};
      default:
        return TooltipLine{app::tr("冷凌板当前温度") + oneDecimal(p.y()) + "℃",
                           kOperatingPointColor};
    }
  };
  return d;
}

}  // namespace polarune::app
