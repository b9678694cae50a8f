// Frames per second through the frame handler, by kind and as the mix a connected
// new-protocol cooler sends.
#include <benchmark/benchmark.h>

#include <vector>

#include "common/global.h"
#include "protocol/frame_handler.h"
#include "quiet_stdout.h"

namespace {

using polarune::app::FrameHandler;
using polarune::app::Global;
using Frame = std::vector<int>;

const Frame kOldStatus = {0x49, 0, 17, 11, 12, 13, 0, 0, 0, 0, 30, 31, 0, 2, 25, 0, 26, 33};
const Frame kNewStatus = {0xc0, 0, 3, 4, 20, 21, 0, 0, 27, 34, 0, 0, 0, 42, 45};
const Frame kPower = {0x4e, 0, 1, 0, 0, 1, 0xf4};
const Frame kBlock = {0x83, 0, 0, 2, 0x1e, 1, 0x50, 0x14, 1, 0x2c, 2, 0, 0x3c, 0, 0, 0, 0, 0, 0, 0};
const Frame kDeviceInfo = {0xc2, 1, 2, 3, 4, 5, 6, 7, 5, 2, 1};

// Runs the frames in order through the process-wide Global, which is reset before and after so
// that no benchmark inherits another's state. Within a run the state carries over: from the second
// pass on, frames meet what earlier ones left behind.
void handleFrames(benchmark::State& state, const std::vector<Frame>& frames) {
  Global& global = Global::instance();
  global.reset();
  global.blueConnectName = "Cooler-7";  // no name query
  int frameCount = 1;                   // start-up queries done
  QuietStdout quiet;
  for (auto _ : state) {
    for (const Frame& f : frames) FrameHandler::handle(f, frameCount);
    benchmark::DoNotOptimize(global.fan);
  }
  // Counts frames, not passes: the mix adds six per iteration and a single-frame benchmark one, so
  // their items per second can be compared directly.
  state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(frames.size()));
  global.reset();
}

void BM_OldStatusFrame(benchmark::State& state) { handleFrames(state, {kOldStatus}); }
void BM_NewStatusFrame(benchmark::State& state) { handleFrames(state, {kNewStatus}); }
void BM_PowerFrame(benchmark::State& state) { handleFrames(state, {kPower}); }
void BM_BlockFrame(benchmark::State& state) { handleFrames(state, {kBlock}); }
// Device info leads, so the frames after it are handled with its effects in place. It is sent
// again on each pass, making it one frame in six, beside three status frames, one power and one
// block frame.
void BM_NewCoolerMix(benchmark::State& state) {
  handleFrames(state, {kDeviceInfo, kNewStatus, kNewStatus, kPower, kBlock, kNewStatus});
}

BENCHMARK(BM_OldStatusFrame);
BENCHMARK(BM_NewStatusFrame);
BENCHMARK(BM_PowerFrame);
BENCHMARK(BM_BlockFrame);
BENCHMARK(BM_NewCoolerMix);

}  // namespace
