#include "screens/water_fan_power_line_chart.h"

#include "common/my_localizations.h"
#include "components/chart_common.h"
#include "components/colour_scheme.h"

namespace polarune::app {

using namespace chart;

WaterFanPowerLineChart::WaterFanPowerLineChart(CurveList fanPowers, CurveList waterPowers,
                                               std::vector<int> cpuTempers, QWidget* parent)
    : LineChart(parent),
      fanPowers_(std::move(fanPowers)),
      waterPowers_(std::move(waterPowers)),
      cpuTempers_(std::move(cpuTempers)) {
  setObjectName("waterFanPowerLineChart");
  onColourSchemeChange(this, [](auto* chart) { chart->refresh(); });
  setDescription(mainData());
}

void WaterFanPowerLineChart::setRows(CurveList fanPowers, CurveList waterPowers) {
  fanPowers_ = std::move(fanPowers);
  waterPowers_ = std::move(waterPowers);
  refresh();
}

void WaterFanPowerLineChart::refresh() { setDescription(mainData()); }

Description WaterFanPowerLineChart::mainData() const {
  Description d = cpuChartFrame(105, 45);
  d.leftLabel = powerAxisLabel("功率");
  d.rightLabel = powerRightLabel;
  // Both areas take the first palette; only the fan line itself has the second, dashed, so
  // the pump's line shows through where the two powers are the same. The key names them.
  d.name = app::tr("功率");
  Series fan = curve(rowPoints(fanPowers_, cpuTempers_), fanPalette(), AreaFill::Below);
  fan.penStyle = Qt::DashLine;
  d.series = {readAs(curve(rowPoints(waterPowers_, cpuTempers_), mainPalette(), AreaFill::Below),
                     Reading::Column, "水泵", kPercent),
              readAs(std::move(fan), Reading::Column, "风扇", kPercent)};
  d.legend = true;
  return d;
}

}  // namespace polarune::app
