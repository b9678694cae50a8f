// The program through the machine's sleep, against python3-dbusmock's logind on a private bus
// and the stand-in bridge: the delay lock, the hand-over before sleep, the reconnect and the
// mode put back after wake, no alert over the night, the history's sleep band, what scripts
// see, logind leaving and coming back, signals from strangers, and a hundred nights in a row.
#include "home_fixture.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>

#include <gmock/gmock.h>

#include <algorithm>
#include <limits>

#include "alerts/alert_monitor.h"
#include "common/storage_manager.h"
#include "components/time_chart.h"
#include "control/background_settings.h"
#include "control/control_loop.h"
#include "control/control_signals.h"
#include "control/controller.h"
#include "control/sleep_hand_over.h"
#include "control/sleep_watch.h"
#include "control/status_notes.h"
#include "history/history_service.h"
#include "logind_mock.h"
#include "scripting/cooler_interface.h"

namespace polarune::app {
namespace {

using namespace std::chrono_literals;
using engine::Value;
using engine::ValueList;

constexpr const char* kCooler = "Cooler-S";
// The hand-over mode: entertainment, which a third-generation cooler reports as mode 2.
constexpr int kHandOver = 1;

int countEntries(const char* dir) { return static_cast<int>(QDir(dir).count()) - 2; }

class SleepHandOverTest : public HomeTest {
 protected:
  void SetUp() override {
    HomeTest::SetUp();
    if (!logind_.ready()) GTEST_SKIP() << "no dbus-daemon or python3-dbusmock";
    global.config.blueAutoConnect = true;
    global.config.blueAutoConnectName = std::string(kCooler);
    BackgroundSettings settings;
    settings.exitMode = kHandOver;
    settings.save(StorageManager::sharedPreferences());
    history::StoreOptions options;
    options.path = QDir(QDir::tempPath())
                       .filePath("polarune-sleep-test-%1.sqlite")
                       .arg(QCoreApplication::applicationPid())
                       .toStdString();
    QFile::remove(QString::fromStdString(options.path));
    historyPath_ = options.path;
    options.nowMs = [this] { return 1'750'000'000'000 + clock.elapsed().count(); };
    history::HistoryService::instance().start(options);
    AlertMonitor& alerts = AlertMonitor::instance();
    AlertMonitorOptions quiet;
    quiet.logPath = "";  // the log in memory
    quiet.notify = false;
    alerts.start(nullptr, quiet);
    alerts.now = [this] { return clock.now(); };
    AlertSettings on = alerts.settings();
    on.of(AlertRule::LinkLost).enabled = true;
    alerts.setSettings(on);
    autoCommands_ = ControlSignals::instance().autoCommandSent.listen(
        [this](const AutoCommandSent&) { ++autoCommands; });

    Controller::instance().start();
    sendScanResult({{"AA:BB", kCooler}});
    sendConnected(kCooler);
    sendStatus(4);  // automatic control
    SleepHandOver::instance().start(logind_.connect("sleep-test-app"));
    ASSERT_TRUE(wait([] { return watch().holdsLock(); }));
    ASSERT_EQ(logind_.polaruneLocks(), 1);
  }

  void TearDown() override {
    autoCommands_.cancel();
    SleepHandOver::instance().stop();
    QDBusConnection::disconnectFromBus("sleep-test-app");
    AlertMonitor::instance().stop();
    AlertMonitor::instance().now = [] { return std::chrono::steady_clock::now(); };
    history::HistoryService::instance().stop();
    QFile::remove(QString::fromStdString(historyPath_));
    HomeTest::TearDown();
  }

  static SleepWatch& watch() { return *SleepHandOver::instance().watch(); }
  static SleepPhase phase() { return SleepHandOver::instance().phase(); }

  bool wait(const std::function<bool()>& done) {
    return test::waitUntil(done, [this] { pump(); });
  }

  // A third-generation cooler's status frame reporting `mode` (1..3 own modes, 4 automatic).
  void sendStatus(int mode) {
    ValueList frame;
    const int bytes[20] = {192, 0, 3, mode, 30, 31, 26, 33, 40, 0, 0, 0, 50, 0, 60, 0, 0, 0, 0, 0};
    for (int b : bytes) frame.emplace_back(static_cast<std::int32_t>(b));
    bridgeCalls("bleReceive", Value(std::move(frame)));
  }

  void dropLink() {
    setConnectedName("");  // what getConnectedBleName answers from now on
    bridgeCalls("disConnected", Value());
  }

  // PrepareForSleep(true) from logind until the lock is gone.
  void sleep() {
    ASSERT_TRUE(logind_.emitPrepareForSleep(true));
    ASSERT_TRUE(wait([] { return !watch().holdsLock(); }));
  }
  // PrepareForSleep(false) until the lock is back.
  void wake() {
    ASSERT_TRUE(logind_.emitPrepareForSleep(false));
    ASSERT_TRUE(wait([] { return watch().holdsLock(); }));
  }

  std::vector<std::string> commandsSince(std::size_t from) {
    std::vector<std::string> out;
    const auto cmds = calls("cmd");
    for (std::size_t i = from; i < cmds.size(); ++i) out.push_back(cmds[i].argument);
    return out;
  }

  test::LogindMock logind_;
  int autoCommands = 0;
  Subscription autoCommands_;
  std::string historyPath_;
};

TEST_F(SleepHandOverTest, HandsOverBeforeSleepAndTakesTheCoolerBackAfterWake) {
  forgetCalls();
  sleep();
  // The hand-over mode, sent once, and the lock let go of only then.
  const auto handOver = commandsSince(0);
  ASSERT_EQ(handOver.size(), 1u);
  EXPECT_EQ(handOver[0].rfind("82", 0), 0u) << handOver[0];
  EXPECT_EQ(logind_.polaruneLocks(), 0);
  EXPECT_EQ(phase(), SleepPhase::Asleep);
  CoolerInterface script(logind_.connect("sleep-test-app"));
  EXPECT_EQ(script.status().sleepState, "asleep");
  EXPECT_TRUE(std::any_of(StatusNotes::instance().notes().begin(),
                          StatusNotes::instance().notes().end(),
                          [](const auto& n) { return n.first == SleepHandOver::kStatusNoteKey; }));

  // The night: the link drops, hours pass, no tick, no watchdog, no command, no alert.
  dropLink();
  forgetCalls();
  advance(8h);
  EXPECT_TRUE(calls("cpuTemper").empty());
  EXPECT_TRUE(calls("cmd").empty());
  EXPECT_TRUE(AlertMonitor::instance().activeIds().empty());

  const int autoBefore = autoCommands;
  wake();
  EXPECT_EQ(logind_.polaruneLocks(), 1);
  // The link is checked and the cooler reconnected at once, not after the watchdog's 15 s.
  ASSERT_TRUE(wait([this] { return !calls("connect").empty(); }));
  EXPECT_EQ(calls("connect").size(), 1u);
  EXPECT_EQ(calls("connect")[0].argument, kCooler);
  EXPECT_EQ(script.status().sleepState, "reconnecting");
  EXPECT_EQ(phase(), SleepPhase::Reconnecting);

  sendConnected(kCooler);
  sendStatus(kHandOver + 1);  // still in the hand-over mode
  // Back to automatic control with a reading taken after wake.
  EXPECT_EQ(phase(), SleepPhase::Awake);
  EXPECT_EQ(script.status().sleepState, "awake");
  EXPECT_GT(autoCommands, autoBefore);
  EXPECT_EQ(global.fan.lastMode, 4);
  const auto afterWake = commandsSince(0);
  ASSERT_FALSE(afterWake.empty());
  EXPECT_EQ(afterWake.back().rfind("84", 0), 0u) << afterWake.back();

  // The automatic control runs on: a command from the fresh windows within 10 s.
  const int restored = autoCommands;
  for (int i = 0; i < 7; ++i) {
    sendStatus(4);
    advance(ControlLoop::kTickPeriod);
  }
  EXPECT_GT(autoCommands, restored);
  EXPECT_TRUE(AlertMonitor::instance().activeIds().empty());
  // One connect only: the usual pacing did not add a second while the first was answered.
  EXPECT_EQ(calls("connect").size(), 1u);

  // The history holds the night as one band.
  auto* store = history::HistoryService::instance().store();
  ASSERT_NE(store, nullptr);
  const auto events = store->events(0, std::numeric_limits<std::int64_t>::max());
  const auto spans = chart::sleepSpans(events, 0, 1e15);
  ASSERT_EQ(spans.size(), 1);
  EXPECT_GE(spans[0].to - spans[0].from, 8.0 * 3600 * 1000);
}

// The adapter went down with the machine and nobody told the bridge: it still calls the
// cooler connected after wake. No status within a few seconds, so the link is dropped and the
// cooler connected again then, not when the watchdog would notice 15 s on.
TEST_F(SleepHandOverTest, ALinkTheBridgeStillCallsConnectedButThatIsSilentIsDroppedAtOnce) {
  sleep();
  forgetCalls();
  wake();
  EXPECT_EQ(phase(), SleepPhase::Reconnecting);
  EXPECT_TRUE(calls("connect").empty());
  ASSERT_TRUE(
      test::waitUntil([this] { return !calls("connect").empty(); }, [this] { pump(); }, 10000));
  EXPECT_EQ(calls("disconnect").size(), 1u);
  EXPECT_EQ(calls("connect").size(), 1u);
  EXPECT_EQ(calls("connect")[0].argument, kCooler);
  EXPECT_TRUE(AlertMonitor::instance().activeIds().empty());

  sendConnected(kCooler);
  sendStatus(kHandOver + 1);
  EXPECT_EQ(phase(), SleepPhase::Awake);
  EXPECT_EQ(global.fan.lastMode, 4);
}

TEST_F(SleepHandOverTest, ALinkThatDoesNotComeBackRaisesLinkLostAfterItsGraceFromWake) {
  sleep();
  dropLink();
  advance(8h);
  wake();
  ASSERT_TRUE(wait([this] { return !calls("connect").empty(); }));
  // The cooler stays out of range: nothing in the grace, link lost after it, counted from
  // the wake rather than from the night's last frame.
  advance(15s);
  EXPECT_TRUE(AlertMonitor::instance().activeIds().empty());
  advance(10s);
  ASSERT_THAT(AlertMonitor::instance().activeIds(), ::testing::Contains("link-lost"));
  EXPECT_LT(AlertMonitor::instance().rules().current(AlertRule::LinkLost).value, 60);
}

TEST_F(SleepHandOverTest, BadNoticesChangeNothingAndStrangersAreNotHeard) {
  forgetCalls();
  // Someone else on the bus claims the machine is going to sleep.
  logind_.sendForgedPrepareForSleep(true);
  test::waitUntil([] { return false; }, [this] { pump(); }, 200);
  EXPECT_EQ(phase(), SleepPhase::Awake);
  EXPECT_TRUE(watch().holdsLock());
  // A wake with no sleep before it.
  ::testing::internal::CaptureStdout();
  ASSERT_TRUE(logind_.emitPrepareForSleep(false));
  test::waitUntil([] { return false; }, [this] { pump(); }, 200);
  std::string out = ::testing::internal::GetCapturedStdout();
  EXPECT_THAT(out, ::testing::HasSubstr("wake: no sleep before it; ignored"));
  EXPECT_EQ(phase(), SleepPhase::Awake);
  EXPECT_TRUE(calls("cmd").empty());
  EXPECT_TRUE(calls("connect").empty());

  // Two sleeps in a row: one hand-over.
  sleep();
  ::testing::internal::CaptureStdout();
  ASSERT_TRUE(logind_.emitPrepareForSleep(true));
  test::waitUntil([] { return false; }, [this] { pump(); }, 200);
  out = ::testing::internal::GetCapturedStdout();
  EXPECT_THAT(out, ::testing::HasSubstr("already asleep"));
  EXPECT_EQ(calls("cmd").size(), 1u);
  wake();
}

TEST_F(SleepHandOverTest, TakesTheLockAgainWhenLogindComesBack) {
  logind_.stopLogind();
  ASSERT_TRUE(wait([] { return !watch().holdsLock(); }));
  ASSERT_TRUE(logind_.startLogind());
  ASSERT_TRUE(wait([this] { return watch().holdsLock() && logind_.polaruneLocks() == 1; }));
  // And the new logind is heard.
  sleep();
  EXPECT_EQ(phase(), SleepPhase::Asleep);
  wake();
}

TEST_F(SleepHandOverTest, AHundredNightsLeaveNoThreadOrDescriptorBehind) {
  auto night = [this] {
    sleep();
    wake();
    sendStatus(kHandOver + 1);
    pump();
  };
  for (int i = 0; i < 3; ++i) night();  // whatever Qt makes once is made by now
  const int threads = countEntries("/proc/self/task");
  const int descriptors = countEntries("/proc/self/fd");
  forgetCalls();
  for (int i = 0; i < 100; ++i) night();
  EXPECT_EQ(countEntries("/proc/self/task"), threads);
  EXPECT_EQ(countEntries("/proc/self/fd"), descriptors);
  EXPECT_EQ(logind_.polaruneLocks(), 1);
  EXPECT_TRUE(watch().holdsLock());
  EXPECT_EQ(phase(), SleepPhase::Awake);
  // Each night one hand-over; nothing sent twice.
  std::size_t handOvers = 0;
  for (const auto& c : calls("cmd")) handOvers += c.argument.rfind("82", 0) == 0 ? 1 : 0;
  EXPECT_EQ(handOvers, 100u);
}

}  // namespace
}  // namespace polarune::app
