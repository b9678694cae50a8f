#pragma once
// A real engine with the stand-in for the native side of channel "local": it records every
// "cmd" text in order, answers "cmd" with true (or as writeCommand decides) and
// "getConnectedBleName" with a set name.
// NativeMethod is bound to the engine, so commands travel the real channel.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "common/global.h"
#include "common/native_method.h"
#include "polarune/engine/headless_engine.h"
#include "stand_in_bridge.h"

namespace polarune::app {

class BridgeFixture : public ::testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;

  // Every "cmd" text the bridge received since the last call, in order.
  std::vector<std::string> sent();
  // Runs the replies that came back to the UI side.
  void deliverReplies();

  // Decides the bridge's answer to each "cmd" (true: written); runs on the platform thread.
  // Unset, every command is written.
  std::function<bool(const std::string& hex)> writeCommand;

  Global& global = Global::instance();
  NativeMethod& native = NativeMethod::instance();
  engine::HeadlessEngine engine;

 private:
  test::StandInBridge bridge_{engine};
};

}  // namespace polarune::app
