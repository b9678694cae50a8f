// Opening the 30-day range on the monitor tab: reading it from a month's file, building the
// chart description, and drawing the chart; each step alone and all together.
#include <benchmark/benchmark.h>

#include <QImage>
#include <QPainter>

#include "components/line_chart.h"
#include "components/time_chart.h"
#include "history/history_range.h"
#include "history/history_store.h"
#include "month_store.h"

namespace {

using namespace polarune::app;
using namespace polarune::app::history;

// The simulated samples also carry both plate readings; these are left out of the chart.
const std::vector<Metric> kShown = {Metric::Cpu, Metric::Water, Metric::Ambient, Metric::Pump,
                                    Metric::Fan};

// The clock is pinned to the newest sample, so a range ending at now covers the simulated month
// whatever the real date is. The first call in the process also builds the month's file, which is
// why the benchmarks call this before their timed loops.
StoreOptions monthOptions() {
  const auto& month = polarune::bench::monthStore();
  StoreOptions o;
  o.path = month.path;
  o.flushPeriod = std::chrono::hours(24);
  const std::int64_t end = month.endMs;
  o.nowMs = [end] { return end; };
  return o;
}

// The store is opened once, so the time is that of loadRange on an already open file.
void BM_ReadMonthRange(benchmark::State& state) {
  HistoryStore store(monthOptions());
  for (auto _ : state) {
    RangeData d = loadRange(store, Range::OneMonth, store.now());
    benchmark::DoNotOptimize(d.rows.data());
  }
}
BENCHMARK(BM_ReadMonthRange)->Unit(benchmark::kMillisecond);

void BM_DescribeMonthRange(benchmark::State& state) {
  HistoryStore store(monthOptions());
  const RangeData d = loadRange(store, Range::OneMonth, store.now());
  for (auto _ : state) {
    chart::Description desc = chart::timeChart(d, kShown, store.now());
    benchmark::DoNotOptimize(desc.series.data());
  }
  // Rows that loadRange returned, which is the input size of the description and not a count of
  // drawn points.
  state.counters["points"] = static_cast<double>(d.rows.size());
}
BENCHMARK(BM_DescribeMonthRange)->Unit(benchmark::kMillisecond);

// Reading and describing happen once before the loop, so each pass repaints an unchanged chart.
// render paints straight into the image without the widget being shown, but a QApplication must
// already exist.
void BM_DrawMonthRange(benchmark::State& state) {
  HistoryStore store(monthOptions());
  const RangeData d = loadRange(store, Range::OneMonth, store.now());
  LineChart chart;
  chart.resize(840, 420);
  chart.setDescription(chart::timeChart(d, kShown, store.now()));
  // Takes its size from the chart, so the resize to 840 by 420 has to come first.
  QImage image(chart.size(), QImage::Format_ARGB32_Premultiplied);
  for (auto _ : state) {
    chart.render(&image);
  }
}
BENCHMARK(BM_DrawMonthRange)->Unit(benchmark::kMillisecond);

// Pressing "30 d": read, describe, draw.
void BM_OpenMonthRange(benchmark::State& state) {
  HistoryStore store(monthOptions());
  LineChart chart;
  chart.resize(840, 420);
  QImage image(chart.size(), QImage::Format_ARGB32_Premultiplied);
  for (auto _ : state) {
    const RangeData d = loadRange(store, Range::OneMonth, store.now());
    // Set anew on every pass, unlike in BM_DrawMonthRange, so the chart's handling of a new
    // description is part of the time. Opening the store and creating the widget are not.
    chart.setDescription(chart::timeChart(d, kShown, store.now()));
    chart.render(&image);
  }
}
BENCHMARK(BM_OpenMonthRange)->Unit(benchmark::kMillisecond);

}  // namespace
