// The periodic loop under the home page, tick by tick on a clock moved by hand.
#include "home_fixture.h"

#include "common/events.h"
#include "control/controller.h"
#include "screens/my_home_page.h"

#include <gmock/gmock.h>

#include <algorithm>

namespace polarune::app {
namespace {

using namespace std::chrono_literals;
using ::testing::ElementsAre;
using ::testing::ElementsAreArray;
using ::testing::HasSubstr;
using ::testing::Not;

class HomeLoopTest : public HomeTest {
 protected:
  void autoConnectTo(const std::string& name) {
    global.config.blueAutoConnect = true;
    global.config.blueAutoConnectName = name;
  }
  MyHomePage* page() {
    if (!page_) page_ = show(new MyHomePage);
    return page_;
  }
  // Lines the program printed while `run` ran.
  static std::vector<std::string> printed(const std::function<void()>& run) {
    ::testing::internal::CaptureStdout();
    run();
    std::vector<std::string> lines;
    std::string all = ::testing::internal::GetCapturedStdout();
    std::size_t start = 0;
    for (std::size_t end; (end = all.find('\n', start)) != std::string::npos; start = end + 1) {
      lines.push_back(all.substr(start, end - start));
    }
    return lines;
  }

 private:
  MyHomePage* page_ = nullptr;
};

// The start counts as a link loss: the first readings only count down and the control is
// skipped, so a full window of samples is not acted on until the pause is over.
TEST_F(HomeLoopTest, StartPausesAutoConnectAndControlForFiveSeconds) {
  autoConnectTo("Cooler-7");
  global.fan.version = 3;
  global.fan.lastMode = 4;  // automatic mode: five samples would send a command
  global.newModeSecondTempers = {45, 45, 45, 45};
  page();

  const auto lines = printed([&] { advance(4500ms); });
  EXPECT_THAT(lines, ElementsAre("4s connect", "2s connect", "1s connect"));
  EXPECT_TRUE(calls("connect").empty());
  EXPECT_TRUE(calls("cmd").empty());
  EXPECT_EQ(global.newModeSecondTempers.size(), 7u);
  EXPECT_EQ(global.fan.cpuTemp, 45.0);

  const auto after = printed([&] { advance(1500ms); });
  EXPECT_THAT(after, ::testing::Contains("蓝牙自动连接已开启,尝试自动连接 Cooler-7"));
  ASSERT_EQ(calls("connect").size(), 1u);
  EXPECT_EQ(calls("connect")[0].argument, "Cooler-7");
  // The control ran on the eighth sample: the list is emptied and the target sent.
  EXPECT_TRUE(global.newModeSecondTempers.empty());
  EXPECT_EQ(calls("cmd").size(), 1u);
}

TEST_F(HomeLoopTest, AutoConnectNeedsTheSwitchAndAName) {
  struct Case {
    bool on;
    std::string name;
    bool connects;
  };
  for (const Case& c :
       {Case{true, "Cooler-7", true}, Case{false, "Cooler-7", false}, Case{true, "", false}}) {
    SCOPED_TRACE(c.name + (c.on ? " on" : " off"));
    forgetCalls();
    global.config.blueAutoConnect = c.on;
    global.config.blueAutoConnectName = c.name;
    auto* p = show(new MyHomePage);
    advance(7500ms);
    EXPECT_EQ(!calls("connect").empty(), c.connects);
    delete p;
    Controller::instance().stop();
  }
}

// No cooler in range: connect on every tick, a scan only while the list is empty and more
// than five whole seconds after the last one.
TEST_F(HomeLoopTest, NoCoolerInRangeScansEverySixSecondsAndConnectsEveryTick) {
  autoConnectTo("Cooler-Gone");
  page();
  advance(30000ms);

  const auto connects = calls("connect");
  const auto scans = calls("scan");
  // Ticks at 6.0 s, 7.5 s, ... 30 s.
  EXPECT_EQ(connects.size(), 17u);
  std::vector<std::chrono::milliseconds> scanTimes;
  for (const auto& s : scans) scanTimes.push_back(s.at);
  // The first is the device list's own scan when its tab opens.
  EXPECT_THAT(scanTimes, ElementsAre(800ms, 6000ms, 12000ms, 18000ms, 24000ms, 30000ms));

  // Once a scan has found something the list is no longer empty: no more scans.
  sendScanResult({{"AA:01", "Other-Cooler"}});
  forgetCalls();
  advance(15000ms);
  EXPECT_TRUE(calls("scan").empty());
  EXPECT_EQ(calls("connect").size(), 10u);
}

TEST_F(HomeLoopTest, WatchdogDisconnectsOnceAfterTenTicksWithoutAStatusFrame) {
  autoConnectTo("Cooler-7");
  page();
  advance(6000ms);
  sendConnected("Cooler-7");
  global.fan.letftPanelTemp = 31;
  global.fan.mode = 4;
  forgetCalls();

  // Frames every few ticks keep the link.
  for (int i = 0; i < 6; ++i) {
    advance(4500ms);
    sendStatusFrame();
  }
  EXPECT_TRUE(calls("disconnect").empty());
  global.fan.letftPanelTemp = 31;

  // Silence: the tenth tick after the last frame forces the disconnect, once.
  advance(13500ms);
  EXPECT_TRUE(calls("disconnect").empty());
  advance(1500ms);
  ASSERT_EQ(calls("disconnect").size(), 1u);
  EXPECT_TRUE(global.cmdCount.empty());
  EXPECT_EQ(global.fan.mode, -1);
  EXPECT_EQ(global.fan.letftPanelTemp, 0);

  // The bridge reports the loss; auto-connect waits five seconds, then connects again.
  bridgeCalls("disConnected", engine::Value());
  EXPECT_EQ(global.blueConnectName, "");
  forgetCalls();
  advance(4500ms);
  EXPECT_TRUE(calls("connect").empty());
  advance(3000ms);
  EXPECT_FALSE(calls("connect").empty());
  // Still not connected, but the watchdog only acts on a connected cooler.
  advance(30000ms);
  EXPECT_TRUE(calls("disconnect").empty());
}

TEST_F(HomeLoopTest, ScanResultListsTheConnectedCoolerFirst) {
  struct Case {
    std::string connected;
    std::vector<std::pair<std::string, std::string>> found;
    std::vector<std::string> listed;
  };
  const std::vector<Case> cases = {
      {"", {}, {}},
      {"", {{"AA:01", "Cooler-A"}, {"AA:02", ""}, {"AA:03", "Cooler-B"}}, {"Cooler-A", "Cooler-B"}},
      // The connected cooler is in the scan too: listed once, first.
      {"Cooler-A", {{"AA:03", "Cooler-B"}, {"AA:01", "Cooler-A"}}, {"Cooler-A", "Cooler-B"}},
      // Another cooler of the same name stays a row of its own.
      {"Cooler-A",
       {{"AA:01", "Cooler-A"}, {"AA:02", "Cooler-A"}, {"AA:03", "Cooler-B"}},
       {"Cooler-A", "Cooler-A", "Cooler-B"}},
      {"Cooler-A", {}, {"Cooler-A"}},
  };
  page();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.connected);
    global.blueConnectName = c.connected;
    global.scanResultList = {"stale"};
    int fired = 0;
    Subscription s = eventBus.on<BleScanResultEvent>([&](const BleScanResultEvent&) { ++fired; });
    sendScanResult(c.found);
    EXPECT_THAT(global.scanResultList, ElementsAreArray(c.listed));
    EXPECT_EQ(fired, 1);
  }
}

TEST_F(HomeLoopTest, ConnectedStoresTheNameForNextTime) {
  page();
  std::vector<std::string> seen;
  Subscription s = eventBus.on<BleConnectedEvent>(
      [&](const BleConnectedEvent& e) { seen.push_back(e.bleName); });
  sendConnected("Cooler-9");
  EXPECT_EQ(global.blueConnectName, "Cooler-9");
  EXPECT_EQ(global.config.autoConnectName(), "Cooler-9");
  EXPECT_THAT(seen, ElementsAre("Cooler-9"));
  const auto stored = NativeMethod::instance().getString("KConfig");
  ASSERT_TRUE(stored);
  EXPECT_THAT(*stored, HasSubstr("\"blueAutoConnectName\":\"Cooler-9\""));
}

TEST_F(HomeLoopTest, EveryTickRedrawsTheStatusBarAndCharts) {
  page();
  std::vector<std::string> fired;
  Subscription s = eventBus.on([&](const Event& e) { fired.push_back(e.name()); });
  cpuTemperature = 52.5;
  advance(3000ms);
  EXPECT_THAT(fired, ElementsAre("UpdateBottomBarEvent", "TemperChangeEvent",
                                 "UpdateBottomBarEvent", "TemperChangeEvent"));
  EXPECT_EQ(global.fan.cpuTemp, 52.5);
  EXPECT_EQ(global.tempers.size(), 2u);
}

// The control belongs to the process: the page going away (the window hidden or closed into
// the background) leaves it ticking; only the controller stops it.
TEST_F(HomeLoopTest, LoopOutlivesThePageAndStopsWithTheController) {
  auto* p = page();
  advance(3000ms);
  const auto before = calls("cpuTemper").size();
  delete p;
  advance(6000ms);
  EXPECT_EQ(calls("cpuTemper").size(), before + 4);
  Controller::instance().stop();
  advance(6000ms);
  EXPECT_EQ(calls("cpuTemper").size(), before + 4);
}

}  // namespace
}  // namespace polarune::app
