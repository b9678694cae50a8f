// What the bridge does on every tick and every frame: a "cmd" from the UI side written to a
// simulated cooler and answered, a 20-byte notification turned into "bleReceive" and
// delivered to the UI side, and the hex text turned into bytes on its own.
#include <benchmark/benchmark.h>

#include <optional>
#include <thread>

#include "ble_bridge.h"
#include "ble_state.h"
#include "hex_text.h"
#include "polarune/engine/headless_engine.h"
#include "polarune/engine/ui_method_channel.h"
#include "simworld/world.h"
#include "thermlink/thermlink.h"
#include "wchble_sim.h"

namespace {

using polarune::engine::HeadlessEngine;
using polarune::engine::MethodCall;
using polarune::engine::MethodReply;
using polarune::engine::UiMethodChannel;
using polarune::engine::Value;
using polarune::engine::ValueMap;

constexpr const char* kAutoCommand = "4400020a00000000000000000000000000000000";  // 20 bytes

void BM_ParseHexCommand(benchmark::State& state) {
  for (auto _ : state) benchmark::DoNotOptimize(thermlink::ParseHexCommand(kAutoCommand));
}
BENCHMARK(BM_ParseHexCommand);

struct Bridge {
  HeadlessEngine engine;
  UiMethodChannel channel{engine.uiMessenger(), "local"};
  int frames = 0;
  Bridge() {
    ThermlinkRegisterWithRegistrar(engine.registrarFor("thermlink"));
    channel.setMethodCallHandler([this](const MethodCall& call) {
      if (call.method == "bleReceive") ++frames;
      return MethodReply::success(Value());
    });
  }
  MethodReply call(const std::string& method, const Value& arguments = {}) {
    std::optional<MethodReply> reply;
    channel.invokeMethod(method, arguments, [&reply](const MethodReply& r) { reply = r; });
    engine.runUiTasksUntil([&reply] { return reply.has_value(); });
    return reply.value_or(MethodReply::noReply());
  }
};

// A connected simulated cooler (its own frames are not counted: it sends few of them).
void ConnectCooler(Bridge& bridge) {
  polarune::sim::World world;
  polarune::coolersim::CoolerConfig cooler;
  cooler.name = "Bench";
  cooler.id = "BE:NC:00:00:00:01";
  world.coolers.push_back(cooler);
  polarune::wchble::sim::setWorld(world);
  bridge.call("scan");
  thermlink::WaitForBleWorkers();
  bridge.call("connect", ValueMap{{"name", "Bench"}});
  thermlink::WaitForBleWorkers();
}

void BM_CmdRoundTrip(benchmark::State& state) {
  Bridge bridge;
  ConnectCooler(bridge);
  const Value arguments = ValueMap{{"hex", kAutoCommand}};
  for (auto _ : state) {
    if (bridge.call("cmd", arguments).value != Value(true)) state.SkipWithError("cmd not written");
  }
  bridge.call("disconnect");
}
BENCHMARK(BM_CmdRoundTrip)->Unit(benchmark::kMicrosecond)->UseRealTime();

void BM_NotificationToUi(benchmark::State& state) {
  Bridge bridge;
  const std::uint8_t frame[20] = {0xC0, 3, 4, 30, 31, 26, 28, 60, 70, 1,
                                  2,    3, 4, 5,  6,  7,  8,  9,  10, 11};
  for (auto _ : state) {
    const int before = bridge.frames;
    thermlink::OnBleNotify(nullptr, frame, sizeof frame);
    bridge.engine.runUiTasksUntil([&] { return bridge.frames > before; });
  }
}
BENCHMARK(BM_NotificationToUi)->Unit(benchmark::kMicrosecond)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
