// Notification frames through the app's frame handler, as the home page hands them on. The
// input is a run of frames, each a length byte followed by that many bytes (fewer at the end
// of the input), handled in order from a fresh state, so a device-info frame can change how
// a later status frame is read. Whatever the bytes, every frame is counted, and the start-up
// queries go out exactly once, on the first frame.
#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <span>
#include <string>
#include <vector>

#include "bridge_stand_in.h"
#include "common/global.h"
#include "protocol/frame_handler.h"

using namespace polarune::app;

namespace {

std::vector<std::vector<int>> splitFrames(std::span<const std::uint8_t> input) {
  std::vector<std::vector<int>> frames;
  std::size_t at = 0;
  while (at < input.size()) {
    const std::size_t length = input[at++];
    const std::size_t end = at + std::min(length, input.size() - at);
    frames.emplace_back(input.begin() + at, input.begin() + end);
    at = end;
  }
  return frames;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  auto& bridge = fuzz::BridgeStandIn::instance();
  Global::instance().reset();

  // The calls the frames make are settled once, after the last frame, not after each one:
  // every handoff to the bridge's thread costs a thread switch, and in this program the
  // answers only fire events nobody here listens to, so no frame reads differently for it.
  // The previous input ended settled, so nothing of it is left over.
  const auto frames = splitFrames({data, size});
  int frameCount = 0;
  for (const auto& frame : frames) {
    const int before = frameCount;
    FrameHandler::handle(frame, frameCount);
    if (frameCount != before + 1) std::abort();
  }

  const std::vector<std::string> startUpQueries = {"4e000101", "810000", "820000", "830000"};
  const auto sent = bridge.takeCommands();  // every call has reached the bridge
  bridge.engine().runPendingUiTasks();      // and every answer is back
  if (frames.empty() ? !sent.empty() : sent != startUpQueries) std::abort();
  return 0;
}
