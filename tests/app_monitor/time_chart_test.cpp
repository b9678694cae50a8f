// The monitor chart as data: time labels per range, lines and bands, gaps, the power axis,
// event markers and the hover readout. The test runs with TZ=UTC, so local time is UTC.
#include <QDateTime>

#include <gtest/gtest.h>

#include <cmath>

#include "components/line_chart_geometry.h"
#include "components/time_chart.h"
#include "history/history_rows.h"

namespace polarune::app::chart {
namespace {

using history::Metric;
using history::Range;

// The literals end in Z, so they parse as UTC whatever the machine's zone; without it Qt would
// read them as local time.
std::int64_t utc(const char* iso) {
  return QDateTime::fromString(iso, Qt::ISODate).toMSecsSinceEpoch();
}

// A `pump` of nullopt stands for a reading that was absent, which is different from a pump at 0.
history::Sample sample(std::int64_t t, double cpu, std::optional<double> pump) {
  history::Sample s;
  s.timeMs = t;
  s[Metric::Cpu] = cpu;
  s[Metric::Pump] = pump;
  return s;
}

TEST(TimeChartTest, TimeLabelsFallOnRoundLocalTimesPerRange) {
  struct Case {
    Range range;
    const char* end;
    std::vector<QString> labels;
  };
  // The end lies off the round times on purpose, so labels must snap inward. An hour ending
  // 10:04:30 starts at 09:04:30, so its first ten-minute label is 09:10. The day starts at
  // 10:04:30 the day before and its first three-hour label is 12:00. The month's labels step back
  // five days at a time from 06-01.
  const std::vector<Case> cases = {
      {Range::FiveMinutes, "2026-06-01T10:04:30Z", {"10:00", "10:01", "10:02", "10:03", "10:04"}},
      {Range::OneHour,
       "2026-06-01T10:04:30Z",
       {"09:10", "09:20", "09:30", "09:40", "09:50", "10:00"}},
      {Range::OneDay,
       "2026-06-01T10:04:30Z",
       {"12:00", "15:00", "18:00", "21:00", "00:00", "03:00", "06:00", "09:00"}},
      {Range::OneWeek,
       "2026-06-01T10:04:30Z",
       {"05-26", "05-27", "05-28", "05-29", "05-30", "05-31", "06-01"}},
      {Range::OneMonth,
       "2026-06-01T10:04:30Z",
       {"05-07", "05-12", "05-17", "05-22", "05-27", "06-01"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(history::rangeName(c.range).data());
    const std::int64_t end = utc(c.end);
    // No rows are added, so the labels can only come from the range and the end time.
    history::RangeData data;
    data.range = c.range;
    const Description d = timeChart(data, {Metric::Cpu}, end);
    // Exact comparison of doubles works here because millisecond times are whole numbers far below
    // 2^53.
    EXPECT_EQ(d.x.max - d.x.min, static_cast<double>(history::planOf(c.range).spanMs));
    std::vector<QString> labels;
    for (double v : d.x.labelValues) labels.push_back(d.bottomLabel(v));
    EXPECT_EQ(labels, c.labels);
  }
}

TEST(TimeChartTest, LinesBandsGapsAndThePowerAxis) {
  const std::int64_t t0 = utc("2026-06-01T10:00:00Z");
  std::vector<history::Row> rows;
  // Four readings at 0, 1.5, 3 and 4.5 s with CPU 40, 41, 42 and 43 and a steady pump of 55.
  for (int i = 0; i < 4; ++i) rows.push_back(history::rowOf(sample(t0 + i * 1500, 40 + i, 55)));
  // The program was off for a minute, then came back without a cooler.
  rows.push_back(history::rowOf(sample(t0 + 66'000, 47, std::nullopt)));

  history::RangeData raw;
  raw.range = Range::FiveMinutes;
  raw.rows = rows;
  const Description d = timeChart(raw, {Metric::Cpu, Metric::Pump}, t0 + 120'000);
  // An ASSERT, because the lines below index into the series and would read out of bounds after a
  // mere EXPECT.
  ASSERT_EQ(d.series.size(), 2);  // no bands for raw samples
  const Series& cpu = d.series[0];
  ASSERT_EQ(cpu.points.size(), 6);  // 5 readings and the gap between them
  // The gap is a point whose y is NaN. NaN is unequal even to itself, so it needs isnan and not a
  // comparison.
  EXPECT_TRUE(std::isnan(cpu.points[4].y()));
  EXPECT_EQ(cpu.points[5], QPointF(static_cast<double>(t0 + 66'000), 47));
  EXPECT_EQ(cpu.axis, 0);
  EXPECT_EQ(d.series[1].axis, 1);
  EXPECT_EQ(d.series[1].points.size(), 4);  // the absent pump reading is left out
  ASSERT_TRUE(d.y2);
  EXPECT_EQ(d.y2->max, 100);
  EXPECT_EQ(d.rightLabel(50), "50%");
  EXPECT_LE(d.y.min, 40);
  EXPECT_GT(d.y.max, 47);
  EXPECT_EQ(d.leftLabel(40), "40℃");

  // The copy keeps the raw rows until they are replaced; `pointMs` must be the same width that is
  // passed to fold, since the chart is told the width separately.
  history::RangeData folded = raw;
  folded.range = Range::OneHour;
  folded.aggregated = true;
  folded.pointMs = 10'000;
  folded.rows = history::fold(rows, 10'000);
  const Description a = timeChart(folded, {Metric::Cpu}, t0 + 120'000);
  ASSERT_EQ(a.series.size(), 2);  // the band first, under the line
  const Series& band = a.series[0];
  EXPECT_EQ(band.area, AreaFill::Band);
  EXPECT_EQ(band.width, 0);
  // Upper and lower edge are paired by index, so they need equal lengths.
  ASSERT_EQ(band.points.size(), band.lower.size());
  // The first 10 s hold 40..43: the band spans them around the mean, at the span's middle.
  EXPECT_EQ(band.points[0], QPointF(static_cast<double>(t0 + 5000), 43));
  EXPECT_EQ(band.lower[0], QPointF(static_cast<double>(t0 + 5000), 40));
  // The line carries the mean: (40 + 41 + 42 + 43) / 4 = 41.5.
  EXPECT_EQ(a.series[1].points[0].y(), 41.5);
}

TEST(TimeChartTest, EventsBecomeMarkersAndTheReadoutNamesTimeSeriesAndEvents) {
  const std::int64_t t0 = utc("2026-06-01T10:00:00Z");
  history::RangeData data;
  data.range = Range::FiveMinutes;
  for (int i = 0; i < 40; ++i)
    data.rows.push_back(history::rowOf(sample(t0 + i * 1500, 45.25, 60)));
  // Four events go in and three markers come out: the automatic command is left out.
  data.events = {{t0 + 3000, "connect", "Polarune-X1", {}},
                 {t0 + 6000, "auto_command", "kind 1 target 5 pump 60 fan 40", 5},
                 {t0 + 9000, "watchdog", "Polarune-X1", {}},
                 {t0 + 12000, "alert", "water 45", 45}};
  const Description d = timeChart(data, {Metric::Cpu, Metric::Pump}, t0 + 60'000);
  std::vector<QString> marks;
  for (const Marker& m : d.markers) marks.push_back(m.text);
  EXPECT_EQ(marks,
            (std::vector<QString>{"已连接 Polarune-X1", "连接超时 Polarune-X1", "警报 water 45"}));

  const Layout l = layoutFor(d, QRectF(0, 0, 800, 300));
  // The pointer sits at the plot's middle height, not on a line, so the readout has to go by x
  // alone. At 3 s there is both a reading (i = 2) and the connect event; the other events are at
  // least 3 s away and stay out of the text.
  const QPointF atConnect(l.map({static_cast<double>(t0 + 3000), 45.25}).x(), l.plot.center().y());
  const QVector<TooltipLine> lines = hoverReadout(d, l, atConnect);
  std::vector<QString> texts;
  for (const TooltipLine& line : lines) texts.push_back(line.text);
  EXPECT_EQ(texts, (std::vector<QString>{"2026-06-01 10:00:03", "电脑温度 45.3℃", "水泵功率 60.0%",
                                         "已连接 Polarune-X1"}));
}

}  // namespace
}  // namespace polarune::app::chart
