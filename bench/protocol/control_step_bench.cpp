// One step of the automatic control: average of five samples, curve lookups and the command
// text. The full step goes through NativeMethod (console lines included, the channel
// unbound so the send completes at once); the decision alone has no output.
#include <benchmark/benchmark.h>

#include <numeric>
#include <string>
#include <vector>

#include "common/const.h"
#include "common/global.h"
#include "common/native_method.h"
#include "protocol/cpu_range.h"
#include "protocol/device_commands.h"
#include "quiet_stdout.h"

namespace {

using namespace polarune::app;

void BM_ControlStep(benchmark::State& state) {
  Global& global = Global::instance();
  global.reset();
  global.fan.version = 3;
  global.fan.lastMode = 4;
  global.config.modeIndex = static_cast<int>(state.range(0));
  NativeMethod& native = NativeMethod::instance();
  const std::vector<double> samples = {43.5, 44.0, 45.25, 46.0, 47.1};
  QuietStdout quiet;
  for (auto _ : state) {
    global.newModeSecondTempers = samples;
    native.autoControlStep();
    benchmark::DoNotOptimize(global.newModeSecondTempers.data());
  }
  global.reset();
}

void BM_ControlDecision(benchmark::State& state) {
  const std::vector<double> samples = {43.5, 44.0, 45.25, 46.0, 47.1};
  for (auto _ : state) {
    const double t = std::accumulate(samples.begin(), samples.end(), 0.0) / 5.0;
    const int column = protocol::cpuRangeColumn(t);
    const int water = *Const::value(CurveTable::tempDiffModeWaterPower, 0, column);
    const int fan = *Const::value(CurveTable::tempDiffModeFanPower, 0, column);
    const int target = *Const::value(CurveTable::tempDiffModeTempers, 0, column);
    std::string hex = protocol::autoModeCommand(target, water, fan, 1);
    benchmark::DoNotOptimize(hex.data());
  }
}

BENCHMARK(BM_ControlStep)->Arg(-1)->Arg(0)->Arg(2);
BENCHMARK(BM_ControlDecision);

}  // namespace
