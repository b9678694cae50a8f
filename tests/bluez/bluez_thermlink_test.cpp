// The whole road from channel "local" down to a cooler over BlueZ: the real bridge on a
// headless engine, the BLE layer's BlueZ backend, fake-bluez on a private bus.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "bluez_environment.h"
#include "bridge_client.h"
#include "fake_bluez.h"

namespace polarune::testing {
namespace {

using engine::MethodReply;
using engine::Value;
using engine::ValueList;
using engine::ValueMap;
using ::testing::Contains;
using ::testing::ElementsAre;
using ::testing::HasSubstr;
using ::testing::Not;
using thermlink::test::BridgeClient;
using thermlink::test::NameArgument;

// GoogleTest takes ownership of the environment. Registering it from a namespace-scope initialiser
// puts it in place before main runs the tests, so the private bus exists when each test builds its
// FakeBluez.
const auto* const environment = ::testing::AddGlobalTestEnvironment(new BluezEnvironment);

// True when some "bleReceive" so far carried a frame starting with `kind`.
bool received(BridgeClient& bridge, std::int32_t kind) {
  for (const Value& frame : bridge.calls("bleReceive")) {
    const auto* bytes = frame.get<ValueList>();
    // The type and length are checked before the first element is read, so a frame that is not a
    // list, or is an empty one, is skipped.
    if (bytes && !bytes->empty() && (*bytes)[0] == Value(kind)) return true;
  }
  return false;
}

TEST(BluezThroughTheBridge, ScanConnectReceiveCommandDisconnect) {
  FakeBluez fake(BluezEnvironment::bus());
  BridgeClient bridge;

  EXPECT_EQ(bridge.call("scan").value, Value(""));
  // A fatal assertion, since front() below must not run on an empty list of calls.
  ASSERT_TRUE(bridge.waitForCalls("scanResult", 1));
  const ValueMap expectedScan = {{kX1, ValueMap{{"name", "Polarune-X1"}}},
                                 {kS2, ValueMap{{"name", "Polarune-S2"}}},
                                 {kClassic, ValueMap{{"name", "Polarune-Classic"}}}};
  EXPECT_EQ(bridge.calls("scanResult").front(), Value(expectedScan));

  EXPECT_EQ(bridge.call("connect", NameArgument("Polarune-X1")).value, Value(""));
  ASSERT_TRUE(bridge.waitForCalls("connected", 1));
  EXPECT_EQ(bridge.calls("connected").front(), NameArgument("Polarune-X1"));
  EXPECT_EQ(bridge.call("getConnectedBleName").value, Value("Polarune-X1"));
  // The X1's periodic status frame.
  EXPECT_TRUE(bridge.engine().runUiTasksUntil([&] { return received(bridge, 192); },
                                              std::chrono::seconds(10)));

  // The hex text becomes the four bytes 4e 00 01 01, which the fake's write log must show
  // unchanged as a single write. The answer is recognised by its first byte, 78, which is 0x4e
  // again.
  EXPECT_EQ(bridge.call("cmd", Value(ValueMap{{"hex", "4e000101"}})).value, Value(true));
  // The cooler's answer to the power query.
  EXPECT_TRUE(bridge.engine().runUiTasksUntil([&] { return received(bridge, 78); }));
  EXPECT_THAT(fake.writes(kX1), ElementsAre(std::vector<std::uint8_t>{0x4e, 0x00, 0x01, 0x01}));

  EXPECT_EQ(bridge.call("disconnect").value, Value(""));
  ASSERT_TRUE(bridge.waitForCalls("disConnected", 1));
  EXPECT_EQ(bridge.call("getConnectedBleName").value, Value(""));
  // ElementsAre demands exactly these calls in this order, so a repeated Connect or a Disconnect
  // sent ahead of StopNotify would fail here.
  EXPECT_THAT(fake.calls(kX1), ElementsAre("Connect", "StartNotify", "WriteValue request",
                                           "StopNotify", "Disconnect"));
}

TEST(BluezThroughTheBridge, RadioOffRefusesTheScan) {
  FakeBluez fake(BluezEnvironment::bus(), {"--radio-off"});
  BridgeClient bridge;
  ::testing::internal::CaptureStdout();
  bridge.call("scan");
  bridge.settle();
  const std::string out = ::testing::internal::GetCapturedStdout();
  EXPECT_THAT(out, HasSubstr("请先打开系统蓝牙！\n"));
  EXPECT_TRUE(bridge.calls("scanResult").empty());
  // The message alone is not enough: the adapter's own call log must show that discovery was not
  // requested.
  EXPECT_THAT(fake.calls("hci0"), Not(Contains("StartDiscovery")));
}

}  // namespace
}  // namespace polarune::testing
