// What the history costs while the program runs: a tick (kept in memory), and the size of the
// file a month leaves.
#include <benchmark/benchmark.h>

#include <QTemporaryDir>

#include "history/history_store.h"
#include "month_store.h"

namespace {

using namespace polarune::app::history;
using polarune::bench::simulatedSample;

void BM_RecordTick(benchmark::State& state) {
  QTemporaryDir dir;
  StoreOptions o;
  o.path = dir.filePath("history.sqlite").toStdString();
  o.flushPeriod = std::chrono::hours(24);
  HistoryStore store(o);
  std::int64_t t = 1'780'000'000'000;
  std::int64_t i = 0;
  for (auto _ : state) {
    store.record(simulatedSample(t += 1500, ++i));
  }
}
BENCHMARK(BM_RecordTick);

// Reported as counters: the size of a month's file (one sample per 1.5 s).
void BM_MonthStoreSize(benchmark::State& state) {
  const auto& month = polarune::bench::monthStore();
  for (auto _ : state) {
    benchmark::DoNotOptimize(month.path.data());
  }
  state.counters["bytes"] = static_cast<double>(polarune::bench::storeBytes(month.path));
  state.counters["MB"] = static_cast<double>(polarune::bench::storeBytes(month.path)) / 1e6;
}
BENCHMARK(BM_MonthStoreSize)->Iterations(1);

}  // namespace
