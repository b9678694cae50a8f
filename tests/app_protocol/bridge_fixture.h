#pragma once
// A real engine with a stand-in for the native side of channel "local": it records every
// "cmd" text in order, answers "cmd" with true (or as writeCommand decides) and
// "getConnectedBleName" with a set name.
// NativeMethod is bound to the engine, so commands travel the real channel.
#include <gtest/gtest.h>

#include <functional>
#include <mutex>
#include <string>
#include <vector>

#include "common/global.h"
#include "common/native_method.h"
#include "polarune/engine/headless_engine.h"
#include "polarune/engine/method_channel.h"

namespace polarune::app {

class BridgeFixture : public ::testing::Test {
 protected:
  BridgeFixture();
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
  engine::MethodChannel bridge_;
  std::mutex mutex_;
  std::vector<std::string> sent_;
  std::string connectedName_ = "Cooler-7";
};

}  // namespace polarune::app
