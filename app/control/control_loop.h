#pragma once

// The heart of the program: a tick every 1500 ms that reads the CPU temperature, keeps the
// Bluetooth link alive (auto-connect and the link watchdog), feeds the automatic control and
// tells the screens to redraw; and the handlers of the bridge's calls into the app.
// It needs no widgets: the Controller owns it for the life of the process, so cooling goes on
// while the window is hidden, and the screens only watch it (ControlSignals, the event bus).

#include "common/native_method.h"
#include "common/subscription.h"
#include "control/control_clock.h"

#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace polarune::app {

class ControlLoop {
 public:
  static constexpr std::chrono::milliseconds kTickPeriod{1500};
  // Whole seconds after a link loss (and after start) before auto-connect tries again.
  static constexpr int kReconnectPauseSeconds = 5;
  // Ticks without a status frame after which a connected link counts as lost.
  static constexpr std::size_t kWatchdogTicks = 10;

  ControlLoop();
  ~ControlLoop();
  ControlLoop(const ControlLoop&) = delete;
  ControlLoop& operator=(const ControlLoop&) = delete;

  // Starts the timer and subscribes to the bridge's calls (and, on macOS, to mode changes
  // from "local/mac"). The creation time counts as the last link loss and the last scan.
  void start();
  bool started() const { return static_cast<bool>(timer_); }

  // Before the machine sleeps: no more ticks, so no watchdog and no automatic command, and
  // the sample windows are emptied. The bridge's calls are still heard (a link that drops
  // during sleep is noted).
  void suspend();
  bool suspended() const { return suspended_; }
  // After wake: the windows start empty (no command from last night's readings), a tick
  // runs at once and the usual one every period after it. Auto-connect's pause counts from
  // now, so the reconnect the wake asks for is the only one until the pause is over.
  void resume();
  // Connects the auto-connect cooler now, scanning first when no scan result is known (as
  // auto-connect does); the next try waits the usual pause. False when auto-connect is off
  // or names no cooler.
  bool reconnectNow();
  // Drops a link that sends nothing, as the watchdog does after 15 s: the bridge is told to
  // disconnect and the cooler's readings are cleared (its firmware numbers kept for its
  // return). Nothing when no cooler is connected.
  void dropSilentLink();

  // One tick of the loop; the timer calls it.
  void tick();
  // The reading `t` of the CPU temperature, asked for by a tick.
  void cpuHandler(double t);

  // The bridge's calls.
  void onBleReceive(const std::vector<int>& frame);
  void onScanResult(const ScanResult& devices);
  void onConnected(const std::string& name);
  void onDisConnected();

  int frameCount() const { return frameCount_; }

 private:
  // Auto-connect: false during the pause after a link loss, when the step must wait.
  bool keepLinkAlive();
  ControlClock::TimePoint lastDisconnectTime_;
  ControlClock::TimePoint lastScanTime_;
  int frameCount_ = 0;
  bool suspended_ = false;
  // Counts suspends: a reading asked for before the machine slept is dropped when it lands.
  int epoch_ = 0;
  // The firmware numbers of the cooler the watchdog dropped last.
  struct Firmware {
    std::string coolerName;
    std::optional<double> first;
    std::optional<double> second;
  };
  Firmware firmwareOf_;
  std::unique_ptr<ControlClock::Repeating> timer_;
  std::vector<Subscription> subscriptions_;
  // Readings that arrive after the loop has gone are dropped.
  std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

}  // namespace polarune::app
