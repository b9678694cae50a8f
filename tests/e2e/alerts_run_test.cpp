// The alerts of the whole program, on the private session bus the test runs on, with
// python3-dbusmock's notification daemon: a cooler that goes silent raises "link lost" once,
// critical, and its reconnect replaces that very notification with the recovery; a CPU whose
// readings climb past the threshold raises "CPU hot" once; a cooler that ignores the
// automatic commands raises "not following". The programs run at once and share the daemon;
// their notifications are told apart by title.
#include "notification_daemon.h"
#include "program_run.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QThread>

#include <cstdlib>

namespace polarune::testing {
namespace {

using namespace std::chrono_literals;

// The ids the daemon handed out: a call that replaces nothing gets the next one.
std::vector<uint> idsOf(const std::vector<NotifyCall>& calls) {
  std::vector<uint> ids;
  uint next = 1;
  for (const NotifyCall& c : calls) ids.push_back(c.replacesId ? c.replacesId : next++);
  return ids;
}

struct Titled {
  NotifyCall call;
  uint id;
};

std::vector<Titled> titled(const std::vector<NotifyCall>& calls, const QString& title) {
  const std::vector<uint> ids = idsOf(calls);
  std::vector<Titled> out;
  for (std::size_t i = 0; i < calls.size(); ++i) {
    if (calls[i].summary == title) out.push_back({calls[i], ids[i]});
  }
  return out;
}

std::string cpuReadings() {
  // Cool for a while, then hot for well over the warm-up; the list then starts again.
  std::string list = "[60, 60, 70, 80";
  for (int i = 0; i < 60; ++i) list += ", 95";
  return list + "]";
}

TEST(AlertsRun, LinkLostOnceThenRecoveredInPlaceCpuHotOnceAndNotFollowing) {
  int argc = 1;
  char name[] = "e2e_alerts_test";
  char* argv[] = {name, nullptr};
  QCoreApplication app(argc, argv);
  const char* bus = std::getenv("DBUS_SESSION_BUS_ADDRESS");
  ASSERT_NE(bus, nullptr) << "run under dbus-run-session";
  NotificationDaemon daemon;
  daemon.start();

  ProgramExtras silent;
  silent.sessionBus = bus;
  silent.settings = {{"alerts/link-lost/enabled", "true"}, {"alerts/link-lost/threshold", "10"}};
  // Automatic mode (4): a lost link is critical then.
  ProgramRun goesSilent(
      R"({"cpuTemperature": 50, "coolers": [{"name": "Cooler-Q", "id": "AA:BB:CC:DD:EE:12",
          "generation": 3, "mode": 4, "silentAfterSeconds": 3}]})",
      R"({"blueAutoConnect":true,"blueAutoConnectName":"Cooler-Q","langCode":"zh"})", silent);

  ProgramExtras hot;
  hot.sessionBus = bus;
  hot.settings = {{"alerts/cpu-hot/enabled", "true"}};
  ProgramRun cpuClimbs(R"({"cpuTemperature": )" + cpuReadings() + "}",
                       R"({"blueAutoConnect":false,"langCode":"zh"})", hot);

  ProgramExtras ignoring;
  ignoring.sessionBus = bus;
  ignoring.settings = {{"alerts/not-following/enabled", "true"}};
  // Power curve at 45 °C: the automatic commands ask for other powers than the cooler keeps.
  ProgramRun ignoresCommands(
      R"({"cpuTemperature": 45, "coolers": [{"name": "Cooler-N", "id": "AA:BB:CC:DD:EE:15",
          "generation": 3, "mode": 4, "ignoreAutoCommands": true}]})",
      R"({"blueAutoConnect":true,"blueAutoConnectName":"Cooler-N","modeIndex":2,"langCode":"zh"})",
      ignoring);

  const std::string raisedLink = "log   info  alert link-lost raised: ";
  const std::string recoveredLink = "log   info  alert link-lost recovered: ";
  auto has = [](const std::vector<std::string>& lines, const std::string& head) {
    return std::any_of(lines.begin(), lines.end(),
                       [&](const std::string& l) { return l.rfind(head, 0) == 0; });
  };
  ASSERT_TRUE(goesSilent.waitUntil([&](const auto& l) { return has(l, recoveredLink); }, 90s))
      << goesSilent.errors();
  ASSERT_TRUE(cpuClimbs.waitUntil(
      [&](const auto& l) { return has(l, "log   info  alert cpu-hot raised: "); }, 60s))
      << cpuClimbs.errors();
  ASSERT_TRUE(ignoresCommands.waitUntil(
      [&](const auto& l) { return has(l, "log   info  alert not-following raised: "); }, 60s))
      << ignoresCommands.errors();
  // The last calls may still be on their way to the daemon.
  std::vector<NotifyCall> calls;
  for (int i = 0; i < 100; ++i) {
    calls = daemon.notifyCalls();
    if (titled(calls, "冷却器连接中断").size() >= 2 && !titled(calls, "CPU温度过高").empty() &&
        !titled(calls, "冷却器未执行命令").empty()) {
      break;
    }
    QThread::msleep(100);
  }

  const auto link = titled(calls, "冷却器连接中断");
  ASSERT_GE(link.size(), 2u);
  EXPECT_EQ(link[0].call.replacesId, 0u);
  EXPECT_EQ(urgencyByte(link[0].call), 2);
  EXPECT_EQ(link[0].call.hints.value("desktop-entry").toString(), "io.github.polarune.Polarune");
  EXPECT_EQ(link[1].call.replacesId, link[0].id);
  EXPECT_EQ(link[1].call.body, "已恢复正常");
  const auto lines = goesSilent.lines();
  const auto raises = std::count_if(lines.begin(), lines.end(), [&](const std::string& l) {
    return l.rfind(raisedLink, 0) == 0;
  });
  EXPECT_EQ(raises, 1);

  const auto cpu = titled(calls, "CPU温度过高");
  ASSERT_FALSE(cpu.empty());
  EXPECT_EQ(cpu[0].call.replacesId, 0u);
  EXPECT_EQ(urgencyByte(cpu[0].call), 2);
  EXPECT_TRUE(cpu[0].call.body.contains("95")) << cpu[0].call.body.toStdString();
  // Raised once: every later call for it replaces that first notification.
  for (std::size_t i = 1; i < cpu.size(); ++i) EXPECT_EQ(cpu[i].call.replacesId, cpu[0].id);

  const auto ignored = titled(calls, "冷却器未执行命令");
  ASSERT_FALSE(ignored.empty());
  EXPECT_EQ(urgencyByte(ignored[0].call), 1);
}

}  // namespace
}  // namespace polarune::testing
