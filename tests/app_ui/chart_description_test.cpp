/*
 * Checks what four line charts describe for drawing: axis labels, series points, colours and
 * tooltips, without comparing any pixels. Each chart pairs a row of values with the CPU
 * temperatures and adds readings from the global fan record. Tests call mainData() to get a
 * description, or description() for the one the chart holds, which changes on refresh() or on the
 * event it listens to. Order matters for the ambient temperature: it is taken when the difference
 * chart is constructed, so the tests set envTemp first.
 */
#include "common/const.h"
#include "common/events.h"
#include "common/global.h"
#include "components/chart_common.h"
#include "components/line_chart_geometry.h"
#include "screens/power_line_chart.h"
#include "screens/temperature_difference_line_chart.h"
#include "screens/temperature_line_chart.h"
#include "screens/water_fan_power_line_chart.h"
#include "ui_fixture.h"

using namespace polarune::app;
using namespace polarune::app::chart;

namespace {

// Each call makes a row of its own, so tests that use it do not touch the shared tables in Const.
CurveList row(std::vector<int> values) {
  return std::make_shared<std::vector<int>>(std::move(values));
}

// The x values of the curves: the value at index i of a row is drawn at kTempers[i].
const std::vector<int> kTempers{10, 20, 30, 40, 50, 60, 70, 80, 90, 100};

// An axis value with the text expected beside it on each side; an empty string means no label
// there.
struct LabelCase {
  double at;
  QString left;
  QString right;
};

QVector<QPointF> points(std::initializer_list<std::pair<double, double>> xy) {
  QVector<QPointF> out;
  for (auto [x, y] : xy) {
    out.push_back({x, y});
  }
  return out;
}

}  // namespace

class ChartDescriptionTest : public UiTest {};

// The label at 15 also appears at 15.9, so the fraction is dropped; rounding would look up 16 and
// find nothing. The plate label sits at 44, and the axis end at 45 stays blank.
TEST_F(ChartDescriptionTest, TemperatureChartLabelsAtChosenValues) {
  TemperatureLineChart chart(row({30, 30, 27, 26, 25, 24, 23, 22, 21, 20}), kTempers);
  const Description d = chart.mainData();
  const LabelCase cases[] = {
      {0, "0", "电脑温度"}, {10, "10", ""},           {15, "", "设定温度"}, {15.9, "", "设定温度"},
      {40, "40", ""},       {44, "冷凌板\n温度", ""}, {45, "", ""},         {7, "", ""},
  };
  for (const LabelCase& c : cases) {
    EXPECT_EQ(d.leftLabel(c.at), c.left) << c.at;
    EXPECT_EQ(d.rightLabel(c.at), c.right) << c.at;
  }
  EXPECT_EQ(d.x.min, 0);
  EXPECT_EQ(d.x.max, 105);
  EXPECT_EQ(d.y.max, 45);
}

TEST_F(ChartDescriptionTest, BottomLabelsReadTensAndHundredDegrees) {
  PowerLineChart chart(Const::powerModeTempers()[0], kTempers);
  const Description d = chart.mainData();
  // 99.9 must stay blank: rounding it to 100 would print "100℃" a second time next to the real
  // one.
  const std::pair<double, QString> cases[] = {{0, "0"}, {10, "10"}, {90, "90"}, {100, "100℃"},
                                              {95, ""}, {105, ""},  {99.9, ""}};
  for (const auto& [at, text] : cases) {
    EXPECT_EQ(d.bottomLabel(at), text) << at;
  }
}

// Each word is looked up on its own, so "冷凌板" and "温度" translate separately; digits and
// "100℃" stay as they are.
TEST_F(ChartDescriptionTest, LabelWordsAreTranslatedOneByOne) {
  useEnglish({{"冷凌板", "Plate"},
              {"温度", "temp."},
              {"电脑温度", "CPU"},
              {"设定温度", "Target"},
              {"环境温度", "Ambient"},
              {"制冷功率", "Cooling"},
              {"功率", "Power"}});
  TemperatureLineChart temperature(row({30}), kTempers);
  // The table has no entry for the two words joined by a line break, so this passes only if each
  // is looked up alone and the break is put back between them.
  EXPECT_EQ(temperature.mainData().leftLabel(44), "Plate\ntemp.");
  EXPECT_EQ(temperature.mainData().rightLabel(15), "Target");
  EXPECT_EQ(temperature.mainData().bottomLabel(100), "100℃");
  TemperatureDifferenceLineChart difference(row({0}), kTempers);
  // No ambient temperature has been set, so the chart uses its default of 30 and the label stands
  // at 30.
  EXPECT_EQ(difference.mainData().rightLabel(30), "Ambient\n30.0℃");
  PowerLineChart power(row({0}), kTempers);
  EXPECT_EQ(power.mainData().leftLabel(105), "Cooling");
  EXPECT_EQ(power.mainData().leftLabel(50), "50");
  // The two leading line breaks are part of the label, not of the looked-up word, and must survive
  // translation.
  EXPECT_EQ(power.mainData().rightLabel(0), "\n\nCPU");
  WaterFanPowerLineChart waterFan(row({0}), row({0}), kTempers);
  EXPECT_EQ(waterFan.mainData().leftLabel(105), "Power");
  EXPECT_EQ(waterFan.mainData().leftLabel(104), "");
}

TEST_F(ChartDescriptionTest, TemperatureChartSeriesAreTheRowAndTheOperatingPoint) {
  Global::instance().fan.cpuTemp = 47.5;
  Global::instance().fan.panelTemp = 26;
  TemperatureLineChart chart(Const::tempModeTempers()[1], kTempers);
  const Description d = chart.mainData();
  // Ends the test on a wrong count, since the lines below index into the series.
  ASSERT_EQ(d.series.size(), 2);
  EXPECT_EQ(d.series[0].points, points({{10, 30},
                                        {20, 30},
                                        {30, 27},
                                        {40, 26},
                                        {50, 25},
                                        {60, 23},
                                        {70, 20},
                                        {80, 18},
                                        {90, 15},
                                        {100, 15}}));
  EXPECT_EQ(d.series[0].area, AreaFill::Below);
  EXPECT_EQ(d.series[0].colors, mainPalette());
  // The operating point takes x from cpuTemp and y from panelTemp, as a series of a single point.
  EXPECT_EQ(d.series[1].points, points({{47.5, 26}}));
  EXPECT_FALSE(d.series[1].curved);
  EXPECT_EQ(d.series[1].pointSize, 10);
}

TEST_F(ChartDescriptionTest, DifferenceChartPointsHangBelowTheAmbientLine) {
  Global::instance().fan.envTemp = 25;
  TemperatureDifferenceLineChart chart(row({0, 0, 2, 5, 7, 8, 9, 9, 9, 30}), kTempers);
  const Description d = chart.mainData();
  ASSERT_EQ(d.series.size(), 3);
  // Each y is the ambient temperature minus the row's value: 25 - 0 = 25, 25 - 2 = 23, and at the
  // end 25 - 30 = -5, which is not clamped to zero.
  EXPECT_EQ(d.series[0].points, points({{10, 25},
                                        {20, 25},
                                        {30, 23},
                                        {40, 20},
                                        {50, 18},
                                        {60, 17},
                                        {70, 16},
                                        {80, 16},
                                        {90, 16},
                                        {100, -5}}));
  // The fill lies between the curve and the ambient line above it, so areaLineY has to equal the
  // ambient value.
  EXPECT_EQ(d.series[0].area, AreaFill::AboveToLine);
  EXPECT_EQ(d.series[0].areaLineY, 25);
  // The ambient line is an ordinary series of two points with the same y, running from x = 1 to x
  // = 103, a little past the curve at both ends.
  EXPECT_EQ(d.series[1].points, points({{1, 25}, {103, 25}}));
  EXPECT_FALSE(d.series[1].dots);
  EXPECT_FALSE(d.series[1].roundCap);
  // Neither cpuTemp nor panelTemp was set, so the operating point sits at the origin.
  EXPECT_EQ(d.series[2].points, points({{0, 0}}));
}

TEST_F(ChartDescriptionTest, AmbientIsTakenOnceCappedAtFortyDefaultThirty) {
  // Zero and negative readings count as not known and give 30; 22 is kept as it is; 45 is cut to
  // 40.
  const std::pair<int, double> cases[] = {{0, 30}, {-4, 30}, {22, 22}, {40, 40}, {45, 40}};
  for (const auto& [env, ambient] : cases) {
    Global::instance().fan.envTemp = env;
    TemperatureDifferenceLineChart chart(row({0}), kTempers);
    EXPECT_EQ(chart.ambient(), ambient) << env;
    // Changing the reading after construction must not move the line: even after refresh() it
    // stays at the first value, not 12.
    Global::instance().fan.envTemp = 12;
    chart.refresh();
    EXPECT_EQ(chart.mainData().series[1].points.front().y(), ambient) << env;
  }
}

TEST_F(ChartDescriptionTest, AmbientLabelReplacesTargetLabelAtItsValue) {
  Global::instance().fan.envTemp = 15;
  TemperatureDifferenceLineChart at15(row({0}), kTempers);
  // With the ambient at 15, its label falls on the same axis value as the target label and takes
  // its place; 30 then has no label.
  EXPECT_EQ(at15.mainData().rightLabel(15), "环境温度\n15.0℃");
  EXPECT_EQ(at15.mainData().rightLabel(30), "");
  EXPECT_EQ(at15.mainData().rightLabel(0), "电脑温度");
  // A reading of 0 brings the default of 30, so the two labels no longer collide and both appear.
  Global::instance().fan.envTemp = 0;
  TemperatureDifferenceLineChart at30(row({0}), kTempers);
  EXPECT_EQ(at30.mainData().rightLabel(15), "设定温度");
  EXPECT_EQ(at30.mainData().rightLabel(30), "环境温度\n30.0℃");
  EXPECT_EQ(at30.mainData().leftLabel(44), "冷凌板\n温度");
}

// A row shorter than the ten CPU temperatures (a short stored custom curve) gives as many
// points as it has values; an absent row gives none.
TEST_F(ChartDescriptionTest, ShortValueListGivesFewerPoints) {
  const CurveList shortRow = row({5, 7, 9});
  TemperatureLineChart temperature(shortRow, kTempers);
  EXPECT_EQ(temperature.mainData().series[0].points, points({{10, 5}, {20, 7}, {30, 9}}));
  TemperatureDifferenceLineChart difference(shortRow, kTempers);
  // The ambient defaults to 30 here, so 5, 7 and 9 become 25, 23 and 21.
  EXPECT_EQ(difference.mainData().series[0].points, points({{10, 25}, {20, 23}, {30, 21}}));
  PowerLineChart power(row({}), kTempers);
  EXPECT_TRUE(power.mainData().series[0].points.isEmpty());
  // The constructor takes the fan row first and the pump row second, while the series come out
  // pump first. The null second row therefore empties series 0, and the three values land in
  // series 1.
  WaterFanPowerLineChart waterFan(shortRow, nullptr, kTempers);
  EXPECT_TRUE(waterFan.mainData().series[0].points.isEmpty());
  EXPECT_EQ(waterFan.mainData().series[1].points.size(), 3);
  // More values than temperatures: only the pairs are drawn.
  TemperatureLineChart longer(row({1, 2, 3, 4}), {10, 20});
  EXPECT_EQ(longer.mainData().series[0].points, points({{10, 1}, {20, 2}}));
}

TEST_F(ChartDescriptionTest, TemperatureTooltipsNameTheirSeries) {
  TemperatureLineChart temperature(row({30}), kTempers);
  const Description t = temperature.mainData();
  // The series index picks the wording and the point's y gives the number, so the x of 10 does not
  // appear in the text.
  EXPECT_EQ(t.tooltip(0, {10, 27})->text, "设定温度 27.0℃");
  EXPECT_EQ(t.tooltip(0, {10, 27})->color, mainPalette().last());
  // Values are rounded to one decimal: 31.26 reads 31.3.
  EXPECT_EQ(t.tooltip(1, {45, 31.26})->text, "冷凌板当前温度31.3℃");
  TemperatureDifferenceLineChart difference(row({3}), kTempers);
  const Description d = difference.mainData();
  // The y of a point on the difference chart is already a temperature, so the tooltip shows it
  // unchanged and does not subtract it from the ambient again.
  EXPECT_EQ(d.tooltip(0, {10, 27})->text, "设定温度 27.0℃");
  EXPECT_EQ(d.tooltip(1, {1, 30})->text, "当前环境温度 30.0℃");
  EXPECT_EQ(d.tooltip(2, {0, 0})->text, "冷凌板当前温度0.0℃");
  // The power charts keep the component's default: the value itself.
  PowerLineChart power(row({35}), kTempers);
  const Description p = power.mainData();
  // An empty tooltip function makes tooltipLines() fall back to the y value with one decimal, so
  // 35 reads "35.0".
  EXPECT_FALSE(p.tooltip);
  EXPECT_EQ(tooltipLines(p, {{0, 0, {10, 35}}}).front().text, "35.0");
}

TEST_F(ChartDescriptionTest, WaterFanChartHasPumpThenFanWithTheirPalettes) {
  // Fan row first, pump row second; the last values 55 and 59 differ, so swapped series would be
  // noticed.
  WaterFanPowerLineChart chart(Const::tempDiffModeFanPower()[1], Const::tempDiffModeWaterPower()[1],
                               kTempers);
  const Description d = chart.mainData();
  ASSERT_EQ(d.series.size(), 2);
  EXPECT_EQ(d.series[0].points.back(), QPointF(100, 55));
  EXPECT_EQ(d.series[1].points.back(), QPointF(100, 59));
  EXPECT_EQ(d.series[0].colors, mainPalette());
  EXPECT_EQ(d.series[1].colors, fanPalette());
  // The fan curve has its own line colours, but the area under it uses the main palette, the same
  // one as the pump's line.
  EXPECT_EQ(d.series[1].areaColors, mainPalette());
  EXPECT_EQ(d.y.max, 105);
  EXPECT_EQ(d.leftBand, 45);
}

// The row is shared, not copied: an edit of the custom row shows at the next redraw.
TEST_F(ChartDescriptionTest, RedrawReadsTheSharedRowAfresh) {
  // Copies the shared pointer, not the values, so the write below reaches the very vector the
  // chart holds. Index 3 belongs to 40 degrees.
  const CurveList custom = Const::powerModeTempers()[2];
  PowerLineChart chart(custom, kTempers);
  (*custom)[3] = 99;
  // Needed because description() returns what was built last; the edit alone does not rebuild it.
  chart.refresh();
  EXPECT_EQ(chart.description().series[0].points[3], QPointF(40, 99));
}

TEST_F(ChartDescriptionTest, TemperatureChartsRedrawOnTemperChangeOnly) {
  TemperatureLineChart temperature(row({30}), kTempers);
  TemperatureDifferenceLineChart difference(row({3}), kTempers);
  Global::instance().fan.cpuTemp = 61.5;
  Global::instance().fan.panelTemp = 24;
  eventBus.fire(UpdateBottomBarEvent());
  // The fan record already holds 61.5 and 24, yet the chart still shows the origin, because the
  // bottom bar's event must not make it redraw.
  EXPECT_EQ(temperature.description().series[1].points.front(), QPointF(0, 0));
  eventBus.fire(TemperChangeEvent());
  EXPECT_EQ(temperature.description().series[1].points.front(), QPointF(61.5, 24));
  // The operating point is series 2 here, not 1, because the ambient line comes before it.
  EXPECT_EQ(difference.description().series[2].points.front(), QPointF(61.5, 24));
}
