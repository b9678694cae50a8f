// The history writer's cost per flush: one transaction holding 15 s of ticks (ten samples)
// and an event, with the roll-up into the tiers and the pruning, into a file on disk.
#include <benchmark/benchmark.h>

#include <unistd.h>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "history/history_database.h"

namespace {

using polarune::app::history::Event;
using polarune::app::history::HistoryDatabase;
using polarune::app::history::Metric;
using polarune::app::history::Sample;

void BM_HistoryFlushOf15Seconds(benchmark::State& state) {
  std::string dir = (std::filesystem::temp_directory_path() / "polarune-history-bench-XXXXXX");
  if (!::mkdtemp(dir.data())) {
    state.SkipWithError("mkdtemp failed");
    return;
  }
  auto db = HistoryDatabase::open({dir + "/history.sqlite"});
  if (!db) {
    state.SkipWithError("no history file");
    return;
  }
  std::int64_t t = 1'700'000'000'000;
  std::vector<Sample> samples(10);
  const std::vector<Event> events{{0, "auto_command", "kind 1 target 0 pump 42 fan 42", 0.0}};
  for (auto _ : state) {
    for (std::size_t i = 0; i < samples.size(); ++i) {
      Sample& s = samples[i];
      s.timeMs = t += 1500;
      s[Metric::Cpu] = 45.0 + static_cast<double>(i % 7);
      s[Metric::Water] = 30.0;
      s.mode = 4;
      s.connected = true;
    }
    benchmark::DoNotOptimize(db->write(samples, events, t));
  }
  db.reset();
  std::filesystem::remove_all(dir);
}
BENCHMARK(BM_HistoryFlushOf15Seconds)->Unit(benchmark::kMicrosecond);

}  // namespace
