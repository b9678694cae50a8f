// The alerts' desktop notifications against python3-dbusmock's notification daemon on the
// private session bus the test runs on: one notification per alert, replaced by its id,
// critical urgency as a byte, the "open" action, and a service that is missing, refuses or
// goes away.
#include <gtest/gtest.h>

#include <QApplication>
#include <QDeadlineTimer>
#include <QTemporaryDir>
#include <QThread>
#include <QWidget>

#include <functional>

#include "alerts/alert_monitor.h"
#include "alerts/desktop_notifier.h"
#include "common/global.h"
#include "components/show_window.h"
#include "control/control_signals.h"
#include "notification_daemon.h"

namespace polarune::app {
namespace {

using testing::NotificationDaemon;
using testing::NotifyCall;
using testing::urgencyByte;

void waitFor(const std::function<bool()>& done) {
  const QDeadlineTimer deadline(20000);
  while (!done() && !deadline.hasExpired()) {
    QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    QThread::msleep(5);
  }
  ASSERT_TRUE(done());
}

class AlertNotifications : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    static int argc = 1;
    static char name[] = "app_alerts_notifications_test";
    static char* argv[] = {name, nullptr};
    if (!qApp) new QApplication(argc, argv);
  }

  void SetUp() override {
    Global::instance().reset();
    AlertMonitorOptions options;
    options.logPath = dir.filePath("alert-log.jsonl").toStdString();
    monitor.start(nullptr, options);
    AlertSettings s;
    s.of(AlertRule::CpuHot).enabled = true;
    s.warmUpSeconds = 0;
    monitor.setSettings(s);
    monitor.showWindow = [this] {
      ++opened;
      showWindowOf(&window);
    };
  }
  void TearDown() override { monitor.stop(); }

  static void cpu(double t) { ControlSignals::instance().tick.publish(LoopTick{t}); }
  void settle() {
    waitFor([this] { return !monitor.notifier()->waiting(); });
  }
  std::vector<NotifyCall> callsWhen(NotificationDaemon& daemon, std::size_t n) {
    std::vector<NotifyCall> calls;
    waitFor([&] { return (calls = daemon.notifyCalls()).size() >= n; });
    return calls;
  }

  QTemporaryDir dir;
  AlertMonitor& monitor = AlertMonitor::instance();
  QWidget window;
  int opened = 0;
};

TEST_F(AlertNotifications, OneNotificationPerAlertReplacedByIdAndOpenShowsTheWindow) {
  NotificationDaemon daemon;
  daemon.start();

  cpu(95);
  auto calls = callsWhen(daemon, 1);
  ASSERT_EQ(calls.size(), 1u);
  EXPECT_EQ(calls[0].appName, "polarune");
  EXPECT_EQ(calls[0].replacesId, 0u);
  EXPECT_EQ(calls[0].appIcon, "io.github.polarune.Polarune");
  EXPECT_EQ(calls[0].summary, "CPU温度过高");
  EXPECT_TRUE(calls[0].body.contains("95")) << calls[0].body.toStdString();
  EXPECT_EQ(urgencyByte(calls[0]), 2);
  EXPECT_EQ(calls[0].hints.value("desktop-entry").toString(), "io.github.polarune.Polarune");
  ASSERT_GE(calls[0].actions.size(), 2);
  EXPECT_EQ(calls[0].actions[0], "open");
  settle();

  // A new value: the same notification, replaced by the id the daemon gave it.
  cpu(97);
  calls = callsWhen(daemon, 2);
  EXPECT_EQ(calls[1].replacesId, 1u);
  EXPECT_TRUE(calls[1].body.contains("97"));
  EXPECT_EQ(urgencyByte(calls[1]), 2);
  settle();
  // The same shown value sends nothing.
  cpu(97);

  // An action on a notification that is not ours is ignored; ours shows the window.
  window.hide();
  daemon.invokeAction(999, "open");
  daemon.invokeAction(1, "open");
  waitFor([this] { return opened > 0; });
  EXPECT_EQ(opened, 1);
  EXPECT_TRUE(window.isVisible());

  cpu(80);
  calls = callsWhen(daemon, 3);
  ASSERT_EQ(calls.size(), 3u);
  EXPECT_EQ(calls[2].replacesId, 1u);
  EXPECT_EQ(calls[2].body, "已恢复正常");
  EXPECT_EQ(urgencyByte(calls[2]), 1);
  EXPECT_TRUE(monitor.activeIds().empty());
  ASSERT_EQ(monitor.log()->entries().size(), 2u);
  EXPECT_TRUE(monitor.log()->entries()[0].raised);
  EXPECT_FALSE(monitor.log()->entries()[1].raised);
}

TEST_F(AlertNotifications, MissingRefusingOrVanishingServiceChangesNothingElse) {
  int changes = 0;
  Subscription watch = monitor.changed.listen([&](const int&) { ++changes; });
  ::testing::internal::CaptureStdout();

  // No service at all: the alert is active and logged, one line says so.
  cpu(95);
  settle();
  cpu(99);
  settle();
  EXPECT_EQ(monitor.activeIds(), std::vector<std::string>{"cpu-hot"});
  EXPECT_EQ(changes, 2);

  // A service that answers with an error is no different.
  NotificationDaemon daemon;
  daemon.start(/*failing=*/true);
  cpu(80);
  settle();
  EXPECT_EQ(daemon.notifyCalls().size(), 1u);
  EXPECT_FALSE(monitor.notifier()->reachable());
  EXPECT_TRUE(monitor.activeIds().empty());
  daemon.stop();

  // A working service that goes away between a raise and its recovery.
  daemon.start();
  cpu(95);
  callsWhen(daemon, 1);
  settle();
  EXPECT_TRUE(monitor.notifier()->reachable());
  daemon.stop();
  cpu(80);
  settle();
  EXPECT_TRUE(monitor.activeIds().empty());
  EXPECT_FALSE(monitor.notifier()->reachable());

  const std::string out = ::testing::internal::GetCapturedStdout();
  std::size_t said = 0;
  for (std::size_t at = 0; (at = out.find("alerts: no desktop notification", at)) != out.npos;
       ++at) {
    ++said;
  }
  // Once for the first stretch without a service, once after it had worked again.
  EXPECT_EQ(said, 2u) << out;
  ASSERT_EQ(monitor.log()->entries().size(), 4u);
}

}  // namespace
}  // namespace polarune::app
