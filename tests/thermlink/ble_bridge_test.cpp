// The BLE bridge through channel "local" against simulated coolers.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ble_bridge.h"
#include "ble_test_world.h"
#include "bridge_client.h"
#include "lookup_fault.h"
#include "thermlink/thermlink.h"

namespace thermlink {
namespace {

using polarune::engine::MethodReply;
using polarune::engine::Value;
using polarune::engine::ValueList;
using polarune::engine::ValueMap;
using test::BridgeClient;
using test::NameArgument;
using test::SimCooler;
using test::UseWorld;
namespace sim = polarune::wchble::sim;

// What scan, connect and disconnect reply when they are accepted; a refusal replies Value(false).
// For scan and connect it does not mean the work is done, as the outcome arrives later in a
// separate call.
const Value kEmptyText = Value("");

class BleBridge : public ::testing::Test {
 protected:
  // The lookup fault is set outside the fixture, so it is cleared on both sides of a test. A test
  // that stops at a failed ASSERT with the fault on then cannot hand it to the next one.
  void SetUp() override { test::SetCharacteristicLookupFails(false); }
  void TearDown() override { test::SetCharacteristicLookupFails(false); }

  // A scan that completes: its reply and its "scanResult".
  static ValueMap Scan(BridgeClient& bridge) {
    // Results pile up in the client, so the wait is for one more than there were. A second scan on
    // the same bridge starts from 1 and waits for 2, and is not satisfied by the first scan's
    // result.
    const std::size_t before = bridge.calls("scanResult").size();
    const MethodReply reply = bridge.call("scan");
    EXPECT_TRUE(reply.ok());
    EXPECT_EQ(reply.value, kEmptyText);
    EXPECT_TRUE(bridge.waitForCalls("scanResult", before + 1));
    const std::vector<Value> results = bridge.calls("scanResult");
    // The expectations above do not stop the test, so a missing or oddly typed result becomes an
    // empty map here and is not dereferenced.
    const ValueMap* found = results.empty() ? nullptr : results.back().get<ValueMap>();
    return found ? *found : ValueMap{};
  }

  // A connect whose worker has finished.
  static void Connect(BridgeClient& bridge, const std::string& name) {
    // This reply comes the same way whether or not the cooler can be opened. Callers read the
    // outcome from "connected", the connected name and the open handle count.
    const MethodReply reply = bridge.call("connect", NameArgument(name));
    EXPECT_TRUE(reply.ok());
    EXPECT_EQ(reply.value, kEmptyText);
    bridge.settle();
  }

  static Value ConnectedName(BridgeClient& bridge) {
    return bridge.call("getConnectedBleName").value;
  }
};

TEST_F(BleBridge, ScanReportsEachIdentifierOnceByKeyOrder) {
  // With no coolers around, the scan must still send its result, as an empty map.
  UseWorld({});
  BridgeClient bridge;
  EXPECT_EQ(Scan(bridge), ValueMap{});

  UseWorld(
      {SimCooler("Beta", "ID-2"), SimCooler("Alpha", "ID-1"), SimCooler("Beta again", "ID-2")});
  // Three coolers give two entries: ID-2 turns up twice and keeps its first name, Beta.
  const ValueMap expected = {{"ID-1", ValueMap{{"name", "Alpha"}}},
                             {"ID-2", ValueMap{{"name", "Beta"}}}};
  EXPECT_EQ(Scan(bridge), expected);
}

TEST_F(BleBridge, ScanWithTheRadioOffIsRefused) {
  UseWorld({SimCooler("Cooler-A", "A1")}, /*radio=*/false);
  BridgeClient bridge;
  const MethodReply reply = bridge.call("scan");
  EXPECT_TRUE(reply.ok());
  // The refusal is an ordinary reply carrying false, not an error, so ok() holds as well.
  EXPECT_EQ(reply.value, Value(false));
  bridge.settle();
  EXPECT_TRUE(bridge.calls("scanResult").empty());
  EXPECT_EQ(bridge.countLines("请先打开系统蓝牙！"), 1u);
}

TEST_F(BleBridge, UnknownNameSendsNothingAndTheDeviceCountStays) {
  UseWorld({SimCooler("A", "1"), SimCooler("B", "2"), SimCooler("C", "3")});
  BridgeClient bridge;
  Scan(bridge);
  Connect(bridge, "nobody");
  // The second connect runs, so the first released the lock; the count is the last scan's.
  Connect(bridge, "nobody");
  EXPECT_EQ(bridge.countLines("scannum length 3"), 2u);
  EXPECT_TRUE(bridge.calls("connected").empty());
  EXPECT_EQ(ConnectedName(bridge), kEmptyText);
  EXPECT_EQ(sim::openHandleCount(), 0);
}

TEST_F(BleBridge, ConnectedCoolerTakesCommandsUntilDisconnected) {
  UseWorld({SimCooler("Cooler-A", "AA:01")});
  BridgeClient bridge;
  Scan(bridge);
  Connect(bridge, "Cooler-A");
  ASSERT_EQ(bridge.calls("connected"), std::vector<Value>{NameArgument("Cooler-A")});
  EXPECT_EQ(ConnectedName(bridge), Value("Cooler-A"));

  // Connecting again to the open cooler only logs a line: no second "connected" is sent and the
  // handle count stays at 1.
  Connect(bridge, "Cooler-A");
  EXPECT_EQ(bridge.countLines("ble is connect "), 1u);
  EXPECT_EQ(bridge.calls("connected").size(), 1u);
  EXPECT_EQ(sim::openHandleCount(), 1);

  struct WriteCase {
    std::string hex;
    std::vector<std::uint8_t> bytes;
  };
  // Two digits make one byte, in either letter case. The last digit of "ABC" has no partner and is
  // dropped, which leaves 0xAB.
  const std::vector<WriteCase> writes = {
      {"400010500a00", {0x40, 0x00, 0x10, 0x50, 0x0A, 0x00}},
      {"ABC", {0xAB}},
      {"", {}},
  };
  for (const WriteCase& w : writes) {
    const MethodReply reply = bridge.call("cmd", ValueMap{{"hex", w.hex}});
    EXPECT_EQ(reply.value, Value(true)) << w.hex;
    const auto log = sim::cooler("AA:01")->commandLog();
    ASSERT_FALSE(log.empty());
    // The log grows from case to case, so only its last entry belongs to this command.
    EXPECT_EQ(log.back(), w.bytes) << w.hex;
  }

  const MethodReply reply = bridge.call("disconnect");
  EXPECT_EQ(reply.value, kEmptyText);
  EXPECT_EQ(bridge.calls("disConnected"), std::vector<Value>{kEmptyText});
  EXPECT_EQ(ConnectedName(bridge), kEmptyText);
  EXPECT_EQ(sim::openHandleCount(), 0);
  EXPECT_FALSE(sim::cooler("AA:01")->connected());
}

TEST_F(BleBridge, CommandsThatCannotBeWrittenNeverAnswerTrue) {
  UseWorld({SimCooler("Cooler-A", "AA:01")});
  BridgeClient bridge;
  EXPECT_EQ(bridge.call("cmd", ValueMap{{"hex", "0a"}}).value, Value(false));  // no device
  EXPECT_EQ(bridge.countLines("写入特征值失败！"), 1u);

  Scan(bridge);
  Connect(bridge, "Cooler-A");
  // Taken after connecting, so that the comparison below covers the refused commands alone.
  const std::size_t logged = sim::cooler("AA:01")->commandLog().size();
  const std::vector<std::pair<const char*, Value>> refused = {
      {"401 characters", ValueMap{{"hex", std::string(401, '0')}}},
      {"not hexadecimal", ValueMap{{"hex", "40zz"}}},
      {"not a text", ValueMap{{"hex", std::int32_t{64}}}},
  };
  for (const auto& [why, arguments] : refused) {
    EXPECT_EQ(bridge.call("cmd", arguments).value, Value(false)) << why;
  }
  EXPECT_EQ(sim::cooler("AA:01")->commandLog().size(), logged);

  sim::withCooler("AA:01", [](polarune::coolersim::Cooler& c) { c.config().rejectWrites = true; });
  EXPECT_EQ(bridge.call("cmd", ValueMap{{"hex", "0a"}}).value, Value(false));
  // One line came from the command without a device and one from the rejected write; the three
  // refused inputs in between add none.
  EXPECT_EQ(bridge.countLines("写入特征值失败！"), 2u);
}

TEST_F(BleBridge, NotificationBytesArriveAsIntegers) {
  UseWorld({});
  BridgeClient bridge;
  struct NotifyCase {
    std::vector<std::uint8_t> bytes;
    bool delivered;
  };
  // The limit is inclusive: 1030 bytes arrive whole, while 1031 are dropped whole and not cut
  // short. The value 0x80 also shows a sign mistake, as it must arrive as 128 and not as -128.
  const std::vector<NotifyCase> cases = {
      {{0x49, 0x00, 0xFF}, true},
      {{}, true},
      {std::vector<std::uint8_t>(1030, 0x80), true},
      {std::vector<std::uint8_t>(1031, 0x80), false},
  };
  std::vector<Value> expected;
  for (const NotifyCase& c : cases) {
    // The callback is called directly with a null handle, so no cooler has to be connected for
    // this test.
    OnBleNotify(nullptr, c.bytes.data(), static_cast<std::int32_t>(c.bytes.size()));
    if (!c.delivered) continue;
    ValueList list;
    for (std::uint8_t b : c.bytes) list.emplace_back(static_cast<std::int32_t>(b));
    expected.emplace_back(std::move(list));
  }
  bridge.settle();
  const std::vector<Value> received = bridge.calls("bleReceive");
  EXPECT_EQ(received, expected);
  ASSERT_FALSE(received.empty());
  // Spelled out in literals, 0x49 as 73 and 0xFF as 255, so that the check does not rest on the
  // conversion loop above.
  EXPECT_EQ(received.front(),
            Value(ValueList{std::int32_t{73}, std::int32_t{0}, std::int32_t{255}}));
  EXPECT_EQ(bridge.countLines("notification dropped: 1031 bytes, more than 1030"), 1u);
}

TEST_F(BleBridge, DisconnectWithNothingOpenStillReportsDisconnected) {
  BridgeClient bridge;
  EXPECT_EQ(bridge.call("disconnect").value, kEmptyText);
  EXPECT_EQ(bridge.calls("disConnected"), std::vector<Value>{kEmptyText});
}

TEST_F(BleBridge, FailedOpenLeavesNoNameAndNoDevice) {
  auto cooler = SimCooler("Cooler-A", "AA:01");
  cooler.failOpen = true;
  UseWorld({cooler});
  BridgeClient bridge;
  Scan(bridge);
  Connect(bridge, "Cooler-A");
  EXPECT_TRUE(bridge.calls("connected").empty());
  EXPECT_EQ(ConnectedName(bridge), kEmptyText);
  EXPECT_EQ(sim::openHandleCount(), 0);
}

TEST_F(BleBridge, ConnectAfterAFailedLookupLeavesNoDeviceBehind) {
  UseWorld({SimCooler("Cooler-A", "AA:01")});
  BridgeClient bridge;
  Scan(bridge);
  test::SetCharacteristicLookupFails(true);
  Connect(bridge, "Cooler-A");
  EXPECT_EQ(bridge.countLines("获取特征失败！"), 1u);
  EXPECT_TRUE(bridge.calls("connected").empty());
  EXPECT_EQ(ConnectedName(bridge), kEmptyText);
  EXPECT_EQ(sim::openHandleCount(), 1);  // opened, not connected

  test::SetCharacteristicLookupFails(false);
  Connect(bridge, "Cooler-A");
  EXPECT_EQ(bridge.calls("connected").size(), 1u);
  // Still one handle: the device left open by the failed lookup must not stay open beside a newly
  // opened one, which would make 2.
  EXPECT_EQ(sim::openHandleCount(), 1);
}

TEST_F(BleBridge, DisconnectClosesADeviceWhoseLookupFailed) {
  UseWorld({SimCooler("Cooler-A", "AA:01")});
  BridgeClient bridge;
  Scan(bridge);
  test::SetCharacteristicLookupFails(true);
  Connect(bridge, "Cooler-A");
  // Shows that there is a half-opened device to close; otherwise the final count of 0 would prove
  // nothing.
  ASSERT_EQ(sim::openHandleCount(), 1);

  EXPECT_EQ(bridge.call("disconnect").value, kEmptyText);
  EXPECT_EQ(bridge.calls("disConnected"), std::vector<Value>{kEmptyText});
  EXPECT_EQ(bridge.countLines("close notify error"), 0u);
  EXPECT_EQ(sim::openHandleCount(), 0);
}

TEST_F(BleBridge, OneConnectOpensOneOfTwoCoolersWithTheName) {
  // The identifiers differ, so these are two devices that connect cannot tell apart by name.
  UseWorld({SimCooler("Twin", "T-old", /*generation=*/0), SimCooler("Twin", "T-new", 3)});
  BridgeClient bridge;
  Scan(bridge);
  Connect(bridge, "Twin");
  EXPECT_EQ(bridge.calls("connected"), std::vector<Value>{NameArgument("Twin")});
  EXPECT_EQ(sim::openHandleCount(), 1);
  // T-new sorts before T-old by identifier, yet the cooler listed first in the world is the one
  // expected to open.
  EXPECT_TRUE(sim::cooler("T-old")->connected());
  EXPECT_FALSE(sim::cooler("T-new")->connected());

  // Old-protocol frames (kind 73) only; the new-protocol twin would send kinds 192 and 194.
  ASSERT_TRUE(bridge.waitForCalls("bleReceive", 3));
  for (const Value& frame : bridge.calls("bleReceive")) {
    const ValueList* bytes = frame.get<ValueList>();
    ASSERT_TRUE(bytes != nullptr && !bytes->empty());
    EXPECT_EQ(bytes->front(), Value(std::int32_t{73}));
    // A byte widened with its sign would fail here: 192 would arrive as -64.
    for (const Value& b : *bytes) {
      const std::int32_t* v = b.get<std::int32_t>();
      ASSERT_TRUE(v != nullptr);
      EXPECT_TRUE(*v >= 0 && *v <= 255);
    }
  }
}

TEST_F(BleBridge, ConnectWithANameThatIsNotATextIsRefused) {
  UseWorld({});
  BridgeClient bridge;
  const MethodReply reply = bridge.call("connect", ValueMap{{"name", std::int32_t{7}}});
  EXPECT_EQ(reply.value, Value(false));
  bridge.settle();
  // rfind from position 0 gives 0 only when the line starts with the text, so this demands that no
  // connect got as far as logging the device count.
  for (const std::string& line : bridge.lines()) EXPECT_NE(line.rfind("scannum length", 0), 0u);
}

TEST_F(BleBridge, TeardownWaitsForWorkersAndClosesTheDevice) {
  UseWorld({SimCooler("Cooler-A", "AA:01")});
  {
    // The inner block ends the client's life while its cooler is connected and a scan has just
    // been started.
    BridgeClient bridge;
    Scan(bridge);
    Connect(bridge, "Cooler-A");
    ASSERT_EQ(sim::openHandleCount(), 1);
    // A scan still enumerating when the engine goes away.
    EXPECT_EQ(bridge.call("scan").value, kEmptyText);
  }
  // Nothing waits between the end of the block and this check, so the teardown itself must have
  // closed the device by the time it returns.
  EXPECT_EQ(sim::openHandleCount(), 0);
  EXPECT_FALSE(sim::cooler("AA:01")->connected());

  // The next engine's registration finds a clean record and a working channel.
  BridgeClient next;
  EXPECT_EQ(ConnectedName(next), kEmptyText);
  // The simulated world was not set again and outlives the engine, so the same single cooler is
  // found.
  EXPECT_EQ(Scan(next).size(), 1u);
}

TEST_F(BleBridge, ASecondRegistrationTakesOverTheChannel) {
  UseWorld({});
  BridgeClient bridge;
  ThermlinkRegisterWithRegistrar(bridge.engine().registrarFor("thermlink"));
  EXPECT_EQ(bridge.call("getVersion").value, Value("1.0.0"));
  EXPECT_EQ(bridge.call("disconnect").value, kEmptyText);
  // Comparing with a list of one also rules out a second report from a handler that is still
  // active from before.
  EXPECT_EQ(bridge.calls("disConnected"), std::vector<Value>{kEmptyText});
}

}  // namespace
}  // namespace thermlink
