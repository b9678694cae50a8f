// What a screen reader gets of the charts: the table read from each chart's description,
// the operating point and levels in words, and the same through the chart's accessible
// interface (as Qt's AT-SPI bridge asks it).
#include "components/chart_reading.h"
#include "common/global.h"
#include "components/accessible/accessible_factory.h"
#include "components/chart_common.h"
#include "components/radio_button.h"
#include "screens/power_line_chart.h"
#include "screens/temperature_difference_line_chart.h"
#include "screens/temperature_line_chart.h"
#include "screens/water_fan_power_line_chart.h"
#include "ui_fixture.h"

#include <QAccessible>

#include <limits>

using namespace polarune::app;
using namespace polarune::app::chart;

namespace {

// The list is shared, not copied into each chart, so a test that keeps its own handle can still
// change a point after the chart has been built.
CurveList row(std::vector<int> values) {
  return std::make_shared<std::vector<int>>(std::move(values));
}

// Entry i is the temperature for entry i of each curve, so index 3 of a curve is its value at 40
// °C.
const std::vector<int> kTempers{10, 20, 30, 40, 50, 60, 70, 80, 90, 100};

// The table as text, row by row.
std::vector<std::vector<QString>> tableOf(const Description& d) {
  // The bounds come from the description's own counts, so the size of the result also tells how
  // many rows the chart offers.
  std::vector<std::vector<QString>> out;
  for (int r = 0; r < tableRowCount(d); ++r) {
    std::vector<QString> cells;
    for (int c = 0; c < tableColumnCount(d); ++c) cells.push_back(cellText(d, r, c));
    out.push_back(cells);
  }
  return out;
}

}  // namespace

class ChartReadingTest : public UiTest {};

TEST_F(ChartReadingTest, EachChartReadsAsItsCurvesOverTheCpuTemperature) {
  // These readings feed the spoken operating point, where 26 has to come out as "26.0". The
  // ambient of 25 also feeds the difference chart's table: 25 - 5 = 20 in its first row and 25 -
  // 14 = 11 in its last.
  Global::instance().fan.cpuTemp = 47.5;
  Global::instance().fan.panelTemp = 26;
  Global::instance().fan.envTemp = 25;
  const CurveList values = row({30, 29, 28, 27, 26, 25, 24, 23, 22, 21});
  struct Case {
    const char* chart;
    Description d;
    std::vector<QString> titles;
    std::vector<QString> first;
    std::vector<QString> last;
    QString readout;
  };
  // In the last case the constructor's order and the column order differ: the first list (1 to 10)
  // is read in the last column, the second (50 to 95) in the middle one. Different ranges make a
  // swap show up.
  const Case cases[] = {
      {"temperature",
       TemperatureLineChart(values, kTempers).mainData(),
       {"CPU温度", "设定温度"},
       {"10 °C", "30 °C"},
       {"100 °C", "21 °C"},
       "冷凌板当前温度 26.0 °C, CPU温度 47.5 °C"},
      // Plotted as the target plate temperature: the ambient minus the difference.
      {"difference",
       TemperatureDifferenceLineChart(row({5, 6, 7, 8, 9, 10, 11, 12, 13, 14}), kTempers)
           .mainData(),
       {"CPU温度", "设定温度"},
       {"10 °C", "20 °C"},
       {"100 °C", "11 °C"},
       "当前环境温度 25.0 °C; 冷凌板当前温度 26.0 °C, CPU温度 47.5 °C"},
      {"power",
       PowerLineChart(values, kTempers).mainData(),
       {"CPU温度", "制冷功率"},
       {"10 °C", "30 %"},
       {"100 °C", "21 %"},
       ""},
      {"pump and fan",
       WaterFanPowerLineChart(row({1, 2, 3, 4, 5, 6, 7, 8, 9, 10}),
                              row({50, 55, 60, 65, 70, 75, 80, 85, 90, 95}), kTempers)
           .mainData(),
       {"CPU温度", "水泵", "风扇"},
       {"10 °C", "50 %", "1 %"},
       {"100 °C", "95 %", "10 %"},
       ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.chart);
    EXPECT_FALSE(c.d.name.isEmpty());
    // Stops the test on a mismatch, because the loop below uses the column number as an index into
    // the expected titles.
    ASSERT_EQ(tableColumnCount(c.d), static_cast<int>(c.titles.size()));
    for (int col = 0; col < tableColumnCount(c.d); ++col) {
      EXPECT_EQ(columnTitle(c.d, col), c.titles[col]);
    }
    const auto table = tableOf(c.d);
    // Has to hold before front() and back() are called, which are undefined on an empty table.
    ASSERT_EQ(table.size(), 10u);
    EXPECT_EQ(table.front(), c.first);
    EXPECT_EQ(table.back(), c.last);
    EXPECT_EQ(readout(c.d), c.readout);
    // Nothing is read past the table.
    EXPECT_EQ(cellText(c.d, 10, 0), "");
    // The column count is itself the first index past the end, as row 10 is above for ten rows.
    EXPECT_EQ(cellText(c.d, 0, tableColumnCount(c.d)), "");
  }
}

TEST_F(ChartReadingTest, ShortRowGivesFewerRowsAndEnglishFollowsTheLanguage) {
  useEnglish({{"CPU温度", "CPU temp"},
              {"设定温度", "Target temp"},
              {"温度控制", "Temp control"},
              {"冷凌板当前温度", "Plate temp now"}});
  // Three values meet ten temperatures: the table ends with the shorter list, at 30 °C, instead of
  // reading past the curve.
  const Description d = TemperatureLineChart(row({31, 32, 33}), kTempers).mainData();
  EXPECT_EQ(d.name, "Temp control");
  EXPECT_EQ(columnTitle(d, 0), "CPU temp");
  EXPECT_EQ(tableOf(d), (std::vector<std::vector<QString>>{
                            {"10 °C", "31 °C"}, {"20 °C", "32 °C"}, {"30 °C", "33 °C"}}));
  // This test sets no temperatures, so the zeros also need the readings of the test above not to
  // carry over.
  EXPECT_EQ(readout(d), "Plate temp now 0.0 °C, CPU temp 0.0 °C");
}

TEST_F(ChartReadingTest, LatestPointSkipsGapsAndNumbersKeepTheirDecimal) {
  Description d;
  d.tooltipTitle = [](double x) { return QString("t=%1").arg(x); };
  Series line;
  line.points = {{1, 20.25}, {2, 21.5}, {3, std::numeric_limits<double>::quiet_NaN()}};
  line.name = "Water";
  line.unit = kCelsius;
  line.reading = Reading::Point;
  d.series = {line};
  // A series read as a point adds no column, and with no other series the table has not even a
  // temperature column.
  EXPECT_EQ(tableColumnCount(d), 0);
  // The point at x = 3 has NaN as its value and counts as a gap, so the latest reading is 21.5 at
  // x = 2, followed by the tooltip title for that x.
  EXPECT_EQ(readout(d), "Water 21.5 °C, t=2");
  EXPECT_EQ(readingNumber(40), "40");
  EXPECT_EQ(readingNumber(22.5), "22.5");
}

// The same table through the chart's accessible interface, the way the AT-SPI bridge reads
// it, and the selector's items as radio buttons that say which is chosen.
TEST_F(ChartReadingTest, AccessibleInterfacesReadTheChartAndTheSelector) {
  // Has to come before the first query, since Qt keeps the interface it once made for an object.
  installAccessibleInterfaces();
  CurveList values = row({30, 29, 28, 27, 26, 25, 24, 23, 22, 21});
  TemperatureLineChart chart(values, kTempers);
  QAccessibleInterface* iface = QAccessible::queryAccessibleInterface(&chart);
  ASSERT_NE(iface, nullptr);
  EXPECT_EQ(iface->role(), QAccessible::Table);
  EXPECT_EQ(iface->text(QAccessible::Name), "温度控制");
  QAccessibleTableInterface* table = iface->tableInterface();
  ASSERT_NE(table, nullptr);
  EXPECT_EQ(table->rowCount(), 10);
  EXPECT_EQ(table->columnCount(), 2);
  EXPECT_EQ(table->columnDescription(1), "设定温度");
  // The children are the data cells alone, 10 rows by 2 columns; the column titles are not among
  // them.
  EXPECT_EQ(iface->childCount(), 20);
  QAccessibleInterface* cell = table->cellAt(3, 1);
  ASSERT_NE(cell, nullptr);
  EXPECT_EQ(cell->role(), QAccessible::Cell);
  EXPECT_EQ(cell->text(QAccessible::Name), "27 °C");
  EXPECT_EQ(cell->tableCellInterface()->rowIndex(), 3);
  // Children are numbered row by row: row 3 of two columns, column 1, gives 3 * 2 + 1 = 7.
  EXPECT_EQ(iface->indexOfChild(cell), 7);
  EXPECT_EQ(table->cellAt(10, 0), nullptr);
  // The cell reads the chart as it is now.
  (*values)[3] = 35;
  // Writing into the shared list sends the chart no signal, so it is told to refresh. The cell
  // fetched earlier is asked again, which shows that it holds no text of its own from that time.
  chart.refresh();
  EXPECT_EQ(cell->text(QAccessible::Name), "35 °C");

  // No item has index -1, so a 0 afterwards can only come from the callback.
  int chosen = -1;
  RadioButton selector({"温差控制", "温度控制"}, 1, [&](int i) { chosen = i; });
  QAccessibleInterface* first = QAccessible::queryAccessibleInterface(selector.itemButton(0));
  QAccessibleInterface* second = QAccessible::queryAccessibleInterface(selector.itemButton(1));
  ASSERT_TRUE(first && second);
  EXPECT_EQ(first->role(), QAccessible::RadioButton);
  EXPECT_EQ(first->text(QAccessible::Name), "温差控制");
  EXPECT_FALSE(first->state().checked);
  EXPECT_TRUE(second->state().checked);
  // No event loop runs between the press and the checks, so the callback and the new checked state
  // must be in place when doAction returns.
  first->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
  EXPECT_EQ(chosen, 0);
  EXPECT_TRUE(first->state().checked);
}
