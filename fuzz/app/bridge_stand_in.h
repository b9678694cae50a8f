#pragma once
// The native side of channel "local" for the app fuzz targets: a real headless engine whose
// stand-in bridge records every "cmd" text, answers "cmd" with true and
// "getConnectedBleName" with a fixed name. NativeMethod is bound to it, so the app's
// commands travel the real channel. Made once per process and kept until it ends.
#include <mutex>
#include <string>
#include <vector>

#include "polarune/engine/headless_engine.h"
#include "polarune/engine/method_channel.h"

namespace polarune::app::fuzz {

class BridgeStandIn {
 public:
  static BridgeStandIn& instance();

  // Lets every call sent so far reach the bridge and every reply come back to the app.
  void settle();
  // The "cmd" texts received since the last call, in order.
  std::vector<std::string> takeCommands();
  // The native side's messenger; use it on the platform thread only.
  engine::BinaryMessenger* nativeMessenger();
  engine::HeadlessEngine& engine() { return engine_; }

 private:
  BridgeStandIn();

  engine::HeadlessEngine engine_;
  engine::MethodChannel channel_;
  std::mutex mutex_;
  std::vector<std::string> commands_;
};

}  // namespace polarune::app::fuzz
