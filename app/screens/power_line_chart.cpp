/*
 * Builds a chart description from the power values and CPU temperatures and hands it to the base
 * chart. Construction, new values and a colour scheme change all rebuild the whole description
 * through mainData(), so nothing is patched in place.
 */
#include "screens/power_line_chart.h"

#include "common/my_localizations.h"
#include "components/chart_common.h"
#include "components/colour_scheme.h"

namespace polarune::app {

using namespace chart;

PowerLineChart::PowerLineChart(CurveList values, std::vector<int> cpuTempers, QWidget* parent)
    : LineChart(parent), values_(std::move(values)), cpuTempers_(std::move(cpuTempers)) {
  setObjectName("powerLineChart");
  onColourSchemeChange(this, [](auto* chart) { chart->refresh(); });
  setDescription(mainData());
}

// Replaces the power values only; the temperatures they are plotted against stay as given at
// construction.
void PowerLineChart::setValues(CurveList values) {
  values_ = std::move(values);
  refresh();
}

void PowerLineChart::refresh() { setDescription(mainData()); }

Description PowerLineChart::mainData() const {
  Description d = cpuChartFrame(105, 45);
  d.leftLabel = powerAxisLabel("制冷功率");
  d.rightLabel = powerRightLabel;
  d.name = app::tr("功率控制");
  d.series = {readAs(curve(rowPoints(values_, cpuTempers_), mainPalette(), AreaFill::Below),
                     Reading::Column, "制冷功率", kPercent)};
  return d;
}

}  // namespace polarune::app
