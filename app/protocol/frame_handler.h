#pragma once
// The handler of the cooler's notification frames: updates Global's status record and
// parameter blocks and tells the screens through the event bus. The home page calls it for
// every frame it receives, with its own count of frames received since it started.
#include <span>

namespace polarune::app {

class FrameHandler {
 public:
  // Handles one frame (byte values 0 to 255) and adds one to `frameCount`. On the first frame
  // (count 0) it asks for the power report and the three parameter blocks.
  static void handle(std::span<const int> frame, int& frameCount);
};

}  // namespace polarune::app
