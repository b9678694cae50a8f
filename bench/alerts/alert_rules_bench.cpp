// The cost the alerts add to each loop tick and status frame: one evaluation of every rule,
// all switched on, with readings that sit near their thresholds.
#include <benchmark/benchmark.h>

#include "alerts/alert_rules.h"

namespace polarune::app {
namespace {

void BM_EvaluateAllRules(benchmark::State& state) {
  AlertSettings settings;
  for (AlertRule rule : kAlertRules) settings.of(rule).enabled = true;
  AlertRules rules(settings);
  AlertInputs in;
  in.autoConnect = true;
  in.connected = true;
  in.statusSinceConnect = true;
  in.waterTemperature = 44;
  in.ambientTemperature = 26;
  in.leftPlate = 17;
  in.rightPlate = 18;
  AlertTime now{};
  in.lastStatusFrame = now;
  int i = 0;
  for (auto _ : state) {
    now += std::chrono::milliseconds(1500);
    in.lastStatusFrame = now;
    in.cpuTemperature = 89 + (i++ % 3);  // 89, 90, 91: around the threshold
    benchmark::DoNotOptimize(rules.evaluate(in, now));
  }
}
BENCHMARK(BM_EvaluateAllRules);

}  // namespace
}  // namespace polarune::app
