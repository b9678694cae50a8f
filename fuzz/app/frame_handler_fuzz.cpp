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

#include "answering_bridge.h"
#include "common/global.h"
#include "protocol/frame_handler.h"

using namespace polarune::app;

namespace {

// The frames of the input as spans of `bytes`, which holds the whole input as ints.
std::vector<std::span<const int>> splitFrames(const std::vector<int>& bytes) {
  std::vector<std::span<const int>> frames;
  std::size_t at = 0;
  while (at < bytes.size()) {
    const std::size_t length = static_cast<std::size_t>(bytes[at++]);
    const std::size_t count = std::min(length, bytes.size() - at);
    frames.emplace_back(bytes.data() + at, count);
    at += count;
  }
  return frames;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  auto& bridge = fuzz::AnsweringBridge::instance();
  Global::instance().reset();

  // The calls the frames make are answered once, after the last frame, not after each one:
  // in this program the answers only fire events nobody here listens to, so no frame reads
  // differently for it. The previous input ended answered, so nothing of it is left over.
  static const std::vector<std::string> startUpQueries = {"4e000101", "810000", "820000", "830000"};
  const std::vector<int> bytes(data, data + size);
  const auto frames = splitFrames(bytes);
  int frameCount = 0;
  for (const auto& frame : frames) {
    const int before = frameCount;
    FrameHandler::handle(frame, frameCount);
    if (frameCount != before + 1) std::abort();
    if (before == 0 && bridge.takeCommands() != startUpQueries) std::abort();
  }
  bridge.answer();
  if (!bridge.takeCommands().empty()) std::abort();  // nothing after the first frame
  return 0;
}
