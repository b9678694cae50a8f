#pragma once
// The home page and the device list on a real engine, with a clock moved by hand. The
// native side of channel "local" is the stand-in for the bridge (the radio cannot run here):
// every call is recorded with the time it was seen, every method answers with success
// (cpuTemper and getConnectedBleName with the values below), and the test makes it call into
// the app. The test runs in a sandbox (a temporary preference store); dialogs are answered at
// once.
#include "manual_clock.h"

#include "common/global.h"
#include "common/native_method.h"
#include "polarune/engine/headless_engine.h"
#include "sandbox.h"
#include "stand_in_bridge.h"

#include <QWidget>

#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

namespace polarune::app {

struct BridgeCall {
  std::string method;
  std::string argument;          // "name" of connect, "hex" of cmd, else ""
  std::chrono::milliseconds at;  // clock time (since the test began) when it was seen
};

class HomeTest : public ::testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;

  // Puts `screen` into a window and shows it. A home page starts the control first, as the
  // program does at start-up.
  template <class T>
  T* show(T* screen) {
    placeAndShow(screen);
    return screen;
  }
  void placeAndShow(QWidget* screen);

  // Moves the clock; calls and replies are delivered after every tick or delay.
  void advance(std::chrono::milliseconds span);
  // Delivers what is in flight between the two sides.
  void pump();

  // The bridge calls "method" into the app with `arguments`.
  void bridgeCalls(const std::string& method, const engine::Value& arguments);
  void sendScanResult(const std::vector<std::pair<std::string, std::string>>& devices);
  void sendConnected(const std::string& name);
  void sendStatusFrame();
  // What getConnectedBleName answers from now on.
  void setConnectedName(const std::string& name);

  // Calls seen so far (of one method when given).
  std::vector<BridgeCall> calls(const std::string& method = {});
  void forgetCalls();

  Global& global = Global::instance();
  ManualClock clock;
  engine::HeadlessEngine engine;
  double cpuTemperature = 45.0;
  std::string connectedName;  // what getConnectedBleName answers
  std::unique_ptr<QWidget> window;

 private:
  void stamp();

  test::StandInBridge bridge_{engine};
  std::mutex mutex_;  // cpuTemperature and connectedName, read on the platform thread
  std::vector<BridgeCall> calls_;
  std::optional<test::Sandbox> sandbox_;
};

// The widget named `name` below `parent`, or null.
template <class T>
T* child(const QObject* parent, const char* name) {
  return parent->findChild<T*>(name);
}

}  // namespace polarune::app
