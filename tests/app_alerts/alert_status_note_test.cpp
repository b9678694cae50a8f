// An active alert is a status note of the alert kind (the tray's alert look and tooltip line)
// for exactly as long as it lasts.
#include <gtest/gtest.h>

#include "alerts/alert_monitor.h"
#include "common/global.h"
#include "control/control_signals.h"
#include "control/status_notes.h"
#include "memory_only_alerts.h"

namespace polarune::app {
namespace {

TEST(AlertStatusNote, SetWhileAnAlertIsActiveAndClearedAfter) {
  Global::instance().reset();
  StatusNotes::instance().clearAll();
  AlertMonitor& monitor = AlertMonitor::instance();
  monitor.start(nullptr, memoryOnlyAlerts());
  AlertSettings s;
  s.of(AlertRule::CpuHot).enabled = true;
  s.warmUpSeconds = 0;
  monitor.setSettings(s);
  EXPECT_FALSE(StatusNotes::instance().hasAlert());

  ControlSignals::instance().tick.publish(LoopTick{96});
  ASSERT_TRUE(StatusNotes::instance().hasAlert());
  ASSERT_EQ(StatusNotes::instance().notes().size(), 1u);
  const auto& [key, note] = StatusNotes::instance().notes().front();
  EXPECT_EQ(key, AlertMonitor::kStatusNoteKey);
  EXPECT_NE(note.text.find("CPU温度过高"), std::string::npos) << note.text;
  EXPECT_NE(note.text.find("96"), std::string::npos) << note.text;
  EXPECT_EQ(note.text.find('\n'), std::string::npos);

  ControlSignals::instance().tick.publish(LoopTick{70});
  EXPECT_FALSE(StatusNotes::instance().hasAlert());
  EXPECT_TRUE(StatusNotes::instance().notes().empty());

  // Switching the rule off while active clears it too.
  ControlSignals::instance().tick.publish(LoopTick{96});
  ASSERT_TRUE(StatusNotes::instance().hasAlert());
  s.of(AlertRule::CpuHot).enabled = false;
  monitor.setSettings(s);
  EXPECT_FALSE(StatusNotes::instance().hasAlert());
  monitor.stop();
}

}  // namespace
}  // namespace polarune::app
