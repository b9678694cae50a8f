// Raises and recoveries reach the history as events beside the readings.
#include <gtest/gtest.h>

#include <QTemporaryDir>

#include "alerts/alert_monitor.h"
#include "common/global.h"
#include "control/control_signals.h"
#include "history/history_service.h"
#include "memory_only_alerts.h"

namespace polarune::app {
namespace {

TEST(AlertHistory, RaiseAndRecoveryAreHistoryEvents) {
  QTemporaryDir dir;
  Global::instance().reset();
  history::StoreOptions options;
  options.path = dir.filePath("history.sqlite").toStdString();
  history::HistoryService::instance().start(options);
  // Stops the test here if the database did not open, as the pointer is dereferenced below.
  ASSERT_NE(history::HistoryService::instance().store(), nullptr);

  AlertMonitor& monitor = AlertMonitor::instance();
  monitor.start(nullptr, memoryOnlyAlerts());
  AlertSettings s;
  s.of(AlertRule::CpuHot).enabled = true;
  // Without a warm-up the very first reading can raise the alert.
  s.warmUpSeconds = 0;
  monitor.setSettings(s);
  // 96 lies above the threshold of 90 and raises the alert; 70 then lies far enough below to end
  // it.
  ControlSignals::instance().tick.publish(LoopTick{96});
  ControlSignals::instance().tick.publish(LoopTick{70});
  monitor.stop();

  // Borrowed from the service, so the events are copied out before the service is stopped.
  history::HistoryStore* store = history::HistoryService::instance().store();
  std::vector<std::pair<std::string, double>> alerts;
  for (const auto& e : store->events(0, INT64_MAX)) {
    // An event without a value becomes -1, which matches neither expected reading and so fails the
    // comparison.
    if (e.kind == "alert") alerts.emplace_back(e.text, e.value.value_or(-1));
  }
  history::HistoryService::instance().stop();
  EXPECT_EQ(alerts,
            (std::vector<std::pair<std::string, double>>{
                {"cpu-hot raised (threshold 90)", 96}, {"cpu-hot recovered (threshold 90)", 70}}));
}

}  // namespace
}  // namespace polarune::app
