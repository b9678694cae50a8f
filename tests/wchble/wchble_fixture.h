#pragma once
// A fresh simulated world per test, reached through the BLE layer's C functions.
#include <gtest/gtest.h>

#include <deque>
#include <string>
#include <vector>

#include "inbox.h"
#include "wchble.h"
#include "wchble_sim.h"

inline constexpr const char* kTestWorld = R"({
  "radio": true, "cpuTemperature": 50,
  "coolers": [
    {"name": "Cooler-A", "id": "AA:BB:CC:DD:EE:01", "generation": 3, "firmware": [7.5, 2.0], "mode": 4},
    {"name": "Cooler-B", "id": "AA:BB:CC:DD:EE:02", "generation": 0, "mode": 0},
    {"name": "Cooler-A", "id": "AA:BB:CC:DD:EE:03", "generation": 3},
    {"name": "Locked", "id": "AA:BB:CC:DD:EE:04", "failOpen": true},
    {"name": "Stubborn", "id": "AA:BB:CC:DD:EE:05", "rejectWrites": true}
  ]})";

// Short scans keep the tests quick; the layer blocks for whatever time it is given.
inline constexpr std::uint32_t kScanMs = 20;

class WchbleTest : public testing::Test {
 protected:
  void SetUp() override {
    std::string problem;
    ASSERT_TRUE(polarune::wchble::sim::loadWorld(kTestWorld, &problem)) << problem;
    ASSERT_EQ(WCHBLEInit(), 0);
  }
  void TearDown() override {
    for (WCHBLEHandle h : opened_) WCHBLECloseDevice(h);
  }

  // Opens and remembers the handle so TearDown closes what a failing test left open.
  WCHBLEHandle open(const char* id) {
    WCHBLEHandle h = WCHBLEOpenDevice(id, nullptr);
    if (h) opened_.push_back(h);
    return h;
  }
  uint8_t close(WCHBLEHandle h) {
    std::erase(opened_, h);
    return WCHBLECloseDevice(h);
  }
  // An inbox that lives until every handle of the test is closed.
  Inbox& inbox() { return inboxes_.emplace_back(); }

  static uint8_t write(WCHBLEHandle h, std::vector<std::uint8_t> bytes) {
    return WCHBLEWriteCharacteristic(h, 0xAE00, 0xAE10, 1, bytes.data(),
                                     static_cast<int32_t>(bytes.size()));
  }

 private:
  std::deque<Inbox> inboxes_;  // destroyed after TearDown closed the handles
  std::vector<WCHBLEHandle> opened_;
};
