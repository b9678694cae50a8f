// One "getVersion" call from the UI side to a native handler on the platform thread and
// back, through a real HeadlessEngine. Besides the mean, it reports the median and the
// 99th percentile of the single calls (counters p50_us and p99_us).
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <optional>
#include <vector>

#include "polarune/engine/headless_engine.h"
#include "polarune/engine/method_channel.h"
#include "polarune/engine/ui_method_channel.h"

namespace {

using namespace polarune::engine;

void BM_RoundTrip_GetVersion(benchmark::State& state) {
  HeadlessEngine engine;
  MethodChannel native(PolarunePluginRegistrarGetMessenger(engine.registrarFor("Bench")), "local");
  native.setMethodCallHandler([](const MethodCall&, std::unique_ptr<MethodResult> result) {
    result->success(Value("1.0.0"));
  });
  UiMethodChannel ui(engine.uiMessenger(), "local");

  std::vector<double> micros;
  micros.reserve(1 << 16);
  for (auto _ : state) {
    const auto start = std::chrono::steady_clock::now();
    bool answered = false;
    ui.invokeMethod("getVersion", {}, [&](const MethodReply& reply) { answered = reply.ok(); });
    if (!engine.runUiTasksUntil([&] { return answered; })) {
      state.SkipWithError("no reply");
      break;
    }
    micros.push_back(
        std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - start)
            .count());
  }
  if (micros.empty()) return;
  std::sort(micros.begin(), micros.end());
  auto at = [&](double q) { return micros[static_cast<std::size_t>(q * (micros.size() - 1))]; };
  state.counters["p50_us"] = at(0.50);
  state.counters["p99_us"] = at(0.99);
}

BENCHMARK(BM_RoundTrip_GetVersion)->UseRealTime();

}  // namespace
