// Scans, connects, commands, disconnects and notifications all at once: every call is
// answered, and notifications keep their order. Built with ThreadSanitizer by `make tsan`.
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "ble_bridge.h"
#include "ble_test_world.h"
#include "bridge_client.h"

namespace thermlink {
namespace {

using polarune::engine::MethodReply;
using polarune::engine::Value;
using polarune::engine::ValueList;
using polarune::engine::ValueMap;
using test::BridgeClient;
using test::NameArgument;

// More than 256, so a frame's index needs both of its bytes and a mix-up between them would show
// in the order check.
constexpr int kInjected = 300;
constexpr std::int32_t kMarker = 0xEE;  // no cooler frame starts with this byte

TEST(BridgeThreads, EverythingAtOnce) {
  test::UseWorld({test::SimCooler("Alpha", "A1", 3), test::SimCooler("Bravo", "B1", 0)});
  BridgeClient bridge;

  std::thread notifier([] {
    for (int i = 0; i < kInjected; ++i) {
      // The index travels low byte first: 299 becomes EE 2B 01.
      const std::uint8_t frame[] = {static_cast<std::uint8_t>(kMarker),
                                    static_cast<std::uint8_t>(i & 0xFF),
                                    static_cast<std::uint8_t>(i >> 8)};
      OnBleNotify(nullptr, frame, sizeof frame);
    }
  });

  std::vector<std::pair<std::string, Value>> script;
  // Three rounds of eleven calls make 33, all sent without waiting for a reply. A command may
  // therefore run before its connect has finished.
  for (int round = 0; round < 3; ++round) {
    script.insert(script.end(), {
                                    {"scan", {}},
                                    {"connect", NameArgument("Alpha")},
                                    {"cmd", ValueMap{{"hex", "400010500a00"}}},
                                    {"getConnectedBleName", {}},
                                    {"cpuTemper", {}},
                                    {"cmd", ValueMap{{"hex", "4000"}}},
                                    {"disconnect", {}},
                                    {"connect", NameArgument("Bravo")},
                                    {"cmd", ValueMap{{"hex", "43"}}},
                                    {"getConnectedBleName", {}},
                                    {"disconnect", {}},
                                });
  }
  // Sized once before any callback refers to it. Each reply lands in the slot of its own call, so
  // the order of arrival does not matter.
  std::vector<std::optional<MethodReply>> replies(script.size());
  // Used for sending alone and given no handler; the bridge's own calls are still read from
  // BridgeClient.
  polarune::engine::UiMethodChannel channel(bridge.engine().uiMessenger(), "local");
  for (std::size_t i = 0; i < script.size(); ++i) {
    channel.invokeMethod(script[i].first, script[i].second,
                         [&replies, i](const MethodReply& reply) { replies[i] = reply; });
  }
  const bool allAnswered = bridge.engine().runUiTasksUntil(
      [&] {
        for (const auto& r : replies) {
          if (!r) return false;
        }
        return true;
      },
      std::chrono::seconds(30));
  // Joined before the first ASSERT: a failing ASSERT returns from the test, and destroying a
  // thread that is still joinable ends the process.
  notifier.join();
  ASSERT_TRUE(allAnswered);
  // Scan results come as separate calls, not in the reply to "scan", so one for each round is
  // awaited here.
  ASSERT_TRUE(bridge.waitForCalls("scanResult", 3));
  bridge.settle();

  // Success is required but the value is left open, because it depends on how far the connects had
  // got.
  for (std::size_t i = 0; i < script.size(); ++i) {
    EXPECT_TRUE(replies[i]->ok()) << i << " " << script[i].first;
  }
  for (const Value& connected : bridge.calls("connected")) {
    EXPECT_TRUE(connected == NameArgument("Alpha") || connected == NameArgument("Bravo"));
  }
  std::vector<int> order;
  for (const Value& frame : bridge.calls("bleReceive")) {
    const ValueList* bytes = frame.get<ValueList>();
    ASSERT_NE(bytes, nullptr);
    // Frames from the simulated coolers may be mixed in, so just the injected ones are picked out.
    // Bytes 2B 01 decode to 43 + 256 * 1 = 299.
    if (bytes->size() == 3 && bytes->front() == Value(kMarker)) {
      order.push_back(*(*bytes)[1].get<std::int32_t>() + 256 * *(*bytes)[2].get<std::int32_t>());
    }
  }
  std::vector<int> expected(kInjected);
  for (int i = 0; i < kInjected; ++i) expected[i] = i;
  // Comparing with the full run 0 to 299 catches lost, repeated and swapped frames alike.
  EXPECT_EQ(order, expected);

  // Sent after settle(), so no connect worker is left to open a handle behind this last
  // disconnect.
  EXPECT_EQ(bridge.call("disconnect").value, Value(""));
  EXPECT_EQ(polarune::wchble::sim::openHandleCount(), 0);
}

}  // namespace
}  // namespace thermlink
