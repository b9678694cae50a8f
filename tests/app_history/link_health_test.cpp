// Link health on a clock moved by hand: frames in the last minute, the newest frame's age,
// reconnects counted per local day, failed commands from the bridge's answers.
#include <gtest/gtest.h>

#include <QDateTime>

#include "control/control_signals.h"
#include "history/link_health.h"

namespace polarune::app::history {
namespace {

TEST(LinkHealthTest, CountsFramesReconnectsAndFailuresOverTime) {
  // Noon local time, so that a few hours either way stay on the same day.
  std::int64_t now = QDateTime(QDate(2026, 6, 1), QTime(12, 0)).toMSecsSinceEpoch();
  LinkHealth health([&now] { return now; });
  health.watch();
  EXPECT_FALSE(health.snapshot().connected);
  EXPECT_EQ(health.summary(), "");

  health.onConnected("Polarune-X1");
  const std::int64_t since = now;
  for (int i = 0; i < 60; ++i) {  // a frame every 1.5 s for 90 s
    health.onFrame();
    now += 1500;
  }
  auto s = health.snapshot();
  EXPECT_TRUE(s.connected);
  EXPECT_EQ(s.connectedSinceMs, since);
  EXPECT_EQ(s.framesLastMinute, 39);  // those after 30 s: the one at 30 s is a minute old
  EXPECT_EQ(s.lastFrameAgeMs, 1500);
  EXPECT_EQ(s.reconnectsToday, 0);  // the first connection is no reconnect
  EXPECT_FALSE(s.rssi);

  now += 61'000;  // silence
  EXPECT_EQ(health.snapshot().framesLastMinute, 0);
  EXPECT_EQ(health.snapshot().lastFrameAgeMs, 62'500);

  struct Step {
    std::int64_t advance;
    int expectedReconnects;
  };
  for (const Step& step : {Step{1000, 1}, Step{3600'000, 2}, Step{24 * 3600'000LL, 1}}) {
    now += step.advance;
    health.onDisconnected();
    health.onConnected("Polarune-X1");
    EXPECT_EQ(health.snapshot().reconnectsToday, step.expectedReconnects);
  }
  health.onConnected("Polarune-X1");  // announced again while connected: no reconnect
  EXPECT_EQ(health.snapshot().reconnectsToday, 1);

  ControlSignals::instance().commandFailed.publish(CommandFailed{"aa"});
  ControlSignals::instance().commandFailed.publish(CommandFailed{"bb"});
  health.onRssi(-61);
  s = health.snapshot();
  EXPECT_EQ(s.failedCommands, 2);
  EXPECT_EQ(s.rssi, -61);
  EXPECT_NE(health.summary().find("RSSI -61 dBm"), std::string::npos);
  ControlSignals::instance().watchdogDrop.publish(WatchdogDrop{"Polarune-X1"});
  EXPECT_FALSE(health.snapshot().connected);
  EXPECT_FALSE(health.snapshot().rssi);
}

}  // namespace
}  // namespace polarune::app::history
