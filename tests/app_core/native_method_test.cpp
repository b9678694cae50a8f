#include "common/native_method.h"

#include <gtest/gtest.h>

#include "common/global.h"
#include "common/local_mac_method.h"
#include "common/log_util.h"
#include "common/storage_manager.h"
#include "sandbox.h"
#include "stand_in_bridge.h"

namespace polarune::app {
namespace {

using engine::Value;
using engine::ValueList;
using engine::ValueMap;

// Member order matters: the bridge is built from the engine, so the engine must be declared before
// it and is destroyed after it.
class NativeMethodTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // A fatal failure in SetUp makes gtest skip the test body, so no test goes on without its
    // sandbox.
    ASSERT_TRUE(sandbox.ready());
    NativeMethod::instance().attach(engine.uiMessenger());
  }
  // Runs before the members are destroyed, so the singleton lets go of the messenger while the
  // engine still exists.
  void TearDown() override { NativeMethod::instance().detach(); }
  // Turns a callback call into a plain return value. The separate done flag is needed because an
  // empty optional is itself a reply: waiting for a value would time out on each failure case. T
  // cannot be deduced from a lambda, so callers spell it out.
  template <class T>
  std::optional<T> await(std::function<void(Done<T>)> start) {
    bool done = false;
    std::optional<T> result;
    start([&](std::optional<T> v) {
      result = std::move(v);
      done = true;
    });
    EXPECT_TRUE(engine.runUiTasksUntil([&] { return done; }));
    return result;
  }
  // Here the optional only marks arrival, so a reply of false ends the wait too. A wait that runs
  // out also returns false, but the EXPECT_TRUE inside has then already failed the test.
  bool awaitOk(std::function<void(std::function<void(bool)>)> start) {
    std::optional<bool> result;
    start([&](bool ok) { result = ok; });
    EXPECT_TRUE(engine.runUiTasksUntil([&] { return result.has_value(); }));
    return result.value_or(false);
  }

  test::Sandbox sandbox;
  engine::HeadlessEngine engine;
  test::StandInBridge bridge{engine};
  NativeMethod& native = NativeMethod::instance();
};

TEST_F(NativeMethodTest, EachOperationSendsItsCall) {
  bridge.answerStartUp();
  bridge.answer("getConnectedBleName", "Velmora");
  bridge.answer("connect", "");
  bridge.answer("disconnect", "");
  bridge.answer("cmd", true);
  bridge.answer("scan", "");
  // Starts non-empty so that the check after connect proves the list was cleared by connecting.
  Global::instance().cmdCount = {1, 1, 1};

  EXPECT_EQ(await<std::string>([&](auto d) { native.getPlatformVersion(d); }), "Linux 6.1");
  EXPECT_EQ(await<std::string>([&](auto d) { native.getVersion(d); }), "1.0.0");
  EXPECT_EQ(await<std::string>([&](auto d) { native.getConnectedBleName(d); }), "Velmora");
  // Takes no callback, so nothing is awaited; its place in the call log, fourth, is still checked
  // below.
  native.scan();
  EXPECT_TRUE(awaitOk([&](auto d) { native.connect("Velmora", d); }));
  EXPECT_TRUE(Global::instance().cmdCount.empty());
  testing::internal::CaptureStdout();
  EXPECT_TRUE(awaitOk([&](auto d) { native.disConnect(d); }));
  EXPECT_TRUE(awaitOk([&](auto d) { native.cmd("4e000101", d); }));
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "disconnect...\nlog   info  cmd 4e000101\n");

  const auto calls = bridge.calls();
  // Must be fatal: the loop runs to calls.size() and indexes expected with it, so an eighth call
  // would read past the array.
  ASSERT_EQ(calls.size(), 7u);
  const std::pair<const char*, Value> expected[] = {
      {"getPlatformVersion", Value()},
      {"getVersion", Value()},
      {"getConnectedBleName", Value()},
      {"scan", Value()},
      {"connect", Value(ValueMap{{"name", Value("Velmora")}})},
      {"disconnect", Value()},
      {"cmd", Value(ValueMap{{"hex", Value("4e000101")}})},
  };
  for (std::size_t i = 0; i < calls.size(); ++i) {
    EXPECT_EQ(calls[i].method, expected[i].first);
    EXPECT_TRUE(calls[i].arguments == expected[i].second) << calls[i].method;
  }
}

TEST_F(NativeMethodTest, BuildVersionIsAskedForOnlyOnMacOS) {
  bridge.answerStartUp();
  EXPECT_EQ(await<std::string>([&](auto d) { native.getBuildVersion(d); }), "2110121025");
  // An empty log shows that the first build number was produced without asking the bridge.
  EXPECT_TRUE(bridge.calls().empty());
  // The platform text in Global is consulted on each call, so changing it here is enough to send
  // the next request over the bridge.
  Global::instance().platform = "macOS 13.4";
  EXPECT_EQ(await<std::string>([&](auto d) { native.getBuildVersion(d); }), "21091508");
  EXPECT_EQ(bridge.callNames(), std::vector<std::string>{"getBuildVersion"});
}

TEST_F(NativeMethodTest, CpuTemperReplies) {
  struct Case {
    const char* name;
    // A closure, because the cases need different bridge functions. They share one bridge, so each
    // setUp replaces what the case before it arranged.
    std::function<void()> setUp;
    std::optional<double> reading;
  };
  // Text is parsed with its surrounding spaces ignored, so " 51.5 " gives 51.5, while an integer
  // 47 is refused although the double 47.0 is accepted. A missing reply also ends in an empty
  // result, which is what lets await return.
  const Case cases[] = {
      {"double", [&] { bridge.answer("cpuTemper", 47.0); }, 47.0},
      {"text", [&] { bridge.answer("cpuTemper", " 51.5 "); }, 51.5},
      {"unparsable text", [&] { bridge.answer("cpuTemper", "warm"); }, std::nullopt},
      {"integer", [&] { bridge.answer("cpuTemper", Value(std::int32_t{47})); }, std::nullopt},
      {"list", [&] { bridge.answer("cpuTemper", Value(ValueList{Value(1.0)})); }, std::nullopt},
      {"error", [&] { bridge.fail("cpuTemper"); }, std::nullopt},
      {"no reply", [&] { bridge.leaveUnanswered("cpuTemper"); }, std::nullopt},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    c.setUp();
    EXPECT_EQ(await<double>([&](auto d) { native.cpuTemper(d); }), c.reading);
  }
  bridge.answer("cpuTemper", 47.0);
  LogUtil::debuggable = true;
  testing::internal::CaptureStdout();
  await<double>([&](auto d) { native.cpuTemper(d); });
  // Switched back before the assertion, since the flag is static and would otherwise stay on for
  // later tests.
  LogUtil::debuggable = false;
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "log   v  cpuTemper 47\n");
}

TEST_F(NativeMethodTest, RepliesOfTheWrongKindHaveNoEffect) {
  bridge.answer("getPlatformVersion", Value(std::int32_t{3}));
  bridge.fail("getVersion");
  bridge.answer("cmd", "yes");
  // getConnectedBleName has no answer in the table: the bridge says not implemented.
  EXPECT_EQ(await<std::string>([&](auto d) { native.getPlatformVersion(d); }), std::nullopt);
  EXPECT_EQ(await<std::string>([&](auto d) { native.getVersion(d); }), std::nullopt);
  EXPECT_EQ(await<std::string>([&](auto d) { native.getConnectedBleName(d); }), std::nullopt);
  EXPECT_FALSE(awaitOk([&](auto d) { native.cmd("a20001", d); }));
  // getVersion was already set to fail, so the point here is that the callback still comes with no
  // channel attached. TearDown detaches a second time.
  native.detach();
  EXPECT_EQ(await<std::string>([&](auto d) { native.getVersion(d); }), std::nullopt);
}

TEST_F(NativeMethodTest, IncomingCallsReachEveryCurrentListener) {
  std::vector<std::vector<int>> first, second;
  std::vector<ScanResult> scans;
  std::vector<std::string> connects;
  int disconnects = 0;
  std::vector<std::string> all;

  // A "connected" call with nobody listening is lost, not kept for a later listener.
  bridge.callApp("connected", Value(ValueMap{{"name", Value("early")}}));
  // Delivers the early call now; left in the queue, it could reach the listeners added below.
  engine.runPendingUiTasks();

  auto a = native.bleReceive().listen([&](const std::vector<int>& f) { first.push_back(f); });
  auto s = native.scanResult().listen([&](const ScanResult& r) { scans.push_back(r); });
  auto c = native.connected().listen([&](const std::string& n) { connects.push_back(n); });
  auto d = native.disConnected().listen([&](const NoArguments&) { ++disconnects; });
  auto m = native._methodStream().listen(
      [&](const engine::MethodCall& call) { all.push_back(call.method); });

  const Value frame(
      ValueList{Value(std::int32_t{192}), Value(std::int32_t{0}), Value(std::int32_t{4})});
  bridge.callApp("bleReceive", frame);
  // The first frame must have arrived before the second listener joins, otherwise that listener
  // could receive it as well.
  ASSERT_TRUE(engine.runUiTasksUntil([&] { return first.size() == 1; }));
  auto b = native.bleReceive().listen([&](const std::vector<int>& f) { second.push_back(f); });
  bridge.callApp("bleReceive", Value(ValueList{Value(std::int32_t{73})}));
  // Malformed frames are dropped.
  bridge.callApp("bleReceive", Value(ValueList{Value(std::int32_t{256})}));
  bridge.callApp("bleReceive", Value("c0"));
  // An entry with a missing or non-text name is kept with an empty name, so one bad entry does not
  // cost the whole scan result.
  bridge.callApp("scanResult",
                 Value(ValueMap{{"AA", Value(ValueMap{{"name", Value("Velmora")}})},
                                {"BB", Value(ValueMap{})},
                                {"CC", Value(ValueMap{{"name", Value(std::int32_t{5})}})}}));
  bridge.callApp("connected", Value(ValueMap{{"name", Value("Velmora")}}));
  bridge.callApp("connected", Value("Velmora"));  // no name entry: dropped
  bridge.callApp("disConnected", Value(""));
  // This call was sent last, so its arrival is taken as the sign that the earlier ones have been
  // handled.
  engine.runUiTasksUntil([&] { return disconnects == 1; });

  EXPECT_EQ(first, (std::vector<std::vector<int>>{{192, 0, 4}, {73}}));
  EXPECT_EQ(second, (std::vector<std::vector<int>>{{73}}));
  ASSERT_EQ(scans.size(), 1u);
  EXPECT_EQ(scans[0], (ScanResult{{"AA", "Velmora"}, {"BB", ""}, {"CC", ""}}));
  EXPECT_EQ(connects, std::vector<std::string>{"Velmora"});
  // Four bleReceive, one scanResult, two connected and one disConnected call make eight: this
  // stream also carries the three calls that the typed streams drop.
  EXPECT_EQ(all.size(), 8u);

  a.cancel();
  bridge.callApp("bleReceive", frame);
  // Waiting on the listener that remains proves the frame was delivered, so the unchanged count of
  // the first one means the cancel worked.
  engine.runUiTasksUntil([&] { return second.size() == 2; });
  EXPECT_EQ(first.size(), 2u);
  EXPECT_EQ(second.size(), 2u);
}

TEST_F(NativeMethodTest, SerialNumberIsMadeOnceAndKept) {
  const std::string made = native.serialNumber();
  ASSERT_FALSE(made.empty());
  EXPECT_EQ(made.find_first_not_of("0123456789"), std::string::npos);
  EXPECT_EQ(native.serialNumber(), made);
  // A second run reads the stored text.
  StorageManager::close();
  StorageOptions options;
  options.iniPath = sandbox.path("polarune.ini");
  options.useKeyring = false;
  // Nothing is pumped between this and the read below, so the stored text has to be available once
  // init returns.
  StorageManager::init([] {}, options);
  EXPECT_EQ(native.getString("serialNumber"), made);
  EXPECT_EQ(native.serialNumber(), made);
}

TEST_F(NativeMethodTest, MacChannelCarriesModeChangesAndStatus) {
  auto& mac = LocalMacMethod::instance();
  mac.attach(engine.uiMessenger());
  // A second bridge on its own channel name, which keeps these calls apart from those of the
  // fixture's bridge.
  test::StandInBridge macSide(engine, "local/mac");
  macSide.answer("updateFan", Value());
  std::vector<int> modes;
  auto sub = mac.modeChange().listen([&](const int& m) { modes.push_back(m); });
  macSide.callApp("modeChange", Value(ValueMap{{"mode", Value(std::int32_t{2})}}));
  // A mode sent as text is dropped, so three calls leave two recorded modes.
  macSide.callApp("modeChange", Value(ValueMap{{"mode", Value("2")}}));
  macSide.callApp("modeChange", Value(ValueMap{{"mode", Value(std::int32_t{0})}}));
  engine.runUiTasksUntil([&] { return modes.size() == 2; });
  EXPECT_EQ(modes, (std::vector<int>{2, 0}));

  Fan fan;
  fan.cpuTemp = 45.5;
  mac.updateFan(fan);
  // updateFan is given no callback to wait for, so the queued tasks are simply run before the log
  // is read.
  engine.runPendingUiTasks();
  const auto calls = macSide.calls();
  ASSERT_EQ(calls.size(), 1u);
  EXPECT_EQ(calls[0].method, "updateFan");
  const auto* map = calls[0].arguments.get<ValueMap>();
  ASSERT_NE(map, nullptr);
  EXPECT_EQ(map->size(), 14u);
  EXPECT_TRUE(map->at("cpuTemp") == Value(45.5));
  // The mode of a Fan that was never updated is -1, and it is sent as a 32-bit integer.
  EXPECT_TRUE(map->at("mode") == Value(std::int32_t{-1}));
  // The fixture detaches only NativeMethod, so this singleton has to release the engine's
  // messenger here.
  mac.detach();
}

}  // namespace
}  // namespace polarune::app
