#pragma once
// How well the link to the cooler is doing, for the monitor tab and the device list: since
// when it is connected, status frames in the last minute, the age of the newest frame,
// reconnects today, commands the bridge failed to write, and the signal strength where the
// backend reports one. Fed from ControlSignals and the bridge's calls; the clock is
// replaceable so tests move time by hand.
#include <QStringList>

#include <chrono>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "common/subscription.h"

namespace polarune::app::history {

struct LinkHealthSnapshot {
  bool connected = false;
  std::string coolerName;
  std::optional<std::int64_t> connectedSinceMs;  // UTC ms
  int framesLastMinute = 0;
  std::optional<std::int64_t> lastFrameAgeMs;
  int reconnectsToday = 0;      // after a drop while the machine was awake
  int wakeReconnectsToday = 0;  // after the machine's sleep (the link always drops then)
  int failedCommands = 0;
  std::optional<int> rssi;  // dBm
};

class LinkHealth {
 public:
  // nowMs: UTC milliseconds (the system clock when empty).
  explicit LinkHealth(std::function<std::int64_t()> nowMs = {});
  ~LinkHealth() { *alive_ = false; }
  LinkHealth(const LinkHealth&) = delete;
  LinkHealth& operator=(const LinkHealth&) = delete;

  // Starts watching the control and the bridge.
  void watch();

  // What the bridge and the control report (watch() routes them here; tests may call them).
  void onConnected(const std::string& name);
  void onDisconnected();
  void onFrame();
  void onCommandFailed();
  void onRssi(std::optional<int> dBm);
  // Whether the machine is asleep or just woke (from handing over until the cooler is back):
  // a connection made then counts as a reconnect after wake, not after a drop.
  void onSleeping(bool sleeping);

  LinkHealthSnapshot snapshot() const;
  // One line for the device list ("" while no cooler is connected), and the same line in
  // pieces, so that the age of the last frame, which changes at every tick, is one of them.
  std::string summary() const;
  QStringList summarySegments() const;

 private:
  void forgetOldFrames(std::int64_t now) const;
  void askRssi();
  static std::int64_t dayOf(std::int64_t utcMs);

  std::function<std::int64_t()> nowMs_;
  bool connected_ = false;
  std::string name_;
  std::int64_t connectedSince_ = 0;
  mutable std::deque<std::int64_t> frames_;
  std::optional<std::int64_t> lastFrame_;
  bool hadConnection_ = false;
  std::int64_t reconnectDay_ = 0;
  int reconnects_ = 0;
  int wakeReconnects_ = 0;
  bool sleeping_ = false;
  int failedCommands_ = 0;
  std::optional<int> rssi_;
  std::vector<Subscription> subscriptions_;
  std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

}  // namespace polarune::app::history
