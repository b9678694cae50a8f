#pragma once
// The alert rules as a pure function of time: each evaluation takes what the control knows
// now and the time, and returns the alerts that were raised or recovered. No clock, no
// timers and no Qt: the caller decides when to look and tests move the time by hand.
//
// Temperature rules raise once the reading has stayed above the threshold for the warm-up
// time and recover once it has stayed at least the hysteresis inside it for the warm-up
// time, so one noisy reading neither fires nor clears an alert. A missing reading (0: no
// sensor, no frame yet, not connected) starts both counts again and changes nothing else.
// The grace-time rules (link lost, not following) act as soon as their time is over.
#include <chrono>
#include <optional>
#include <vector>

#include "alerts/alert_rule.h"
#include "alerts/alert_settings.h"

namespace polarune::app {

using AlertTime = std::chrono::steady_clock::time_point;

// What the control knows at one moment. Temperatures of 0 count as missing.
struct AlertInputs {
  bool autoConnect = false;
  bool connected = false;
  // A status frame was read since the current connection: the cooler's values are live.
  bool statusSinceConnect = false;
  // The last status frame read since start; none while no cooler ever talked.
  std::optional<AlertTime> lastStatusFrame;
  // The cooler was under automatic control at its last status frame.
  bool autoControl = false;
  double cpuTemperature = 0;
  int waterTemperature = 0;
  int ambientTemperature = 0;
  int leftPlate = 0;
  int rightPlate = 0;
  // Since when the cooler has been reporting something other than the last command.
  std::optional<AlertTime> notFollowingSince;
};

struct AlertChange {
  AlertRule rule = AlertRule::LinkLost;
  bool raised = false;  // false: recovered
  double value = 0;     // the reading (°C, or seconds for grace-time rules)
  double threshold = 0;
  bool critical = false;  // whether the alert deserves the desktop's critical urgency
};

class AlertRules {
 public:
  explicit AlertRules(AlertSettings settings = {}) : settings_(settings) {}

  // Takes effect at the next evaluation; a rule switched off recovers then.
  void setSettings(const AlertSettings& settings) { settings_ = settings; }
  const AlertSettings& settings() const { return settings_; }

  std::vector<AlertChange> evaluate(const AlertInputs& in, AlertTime now);

  bool active(AlertRule rule) const { return state(rule).active; }
  // Active rules in their fixed order.
  std::vector<AlertRule> activeRules() const;
  // The change that raised an active rule (its value as last seen).
  AlertChange current(AlertRule rule) const;

 private:
  struct Reading {
    bool present = false;
    double value = 0;
    bool over = false;             // the alert's condition holds
    bool clear = false;            // far enough inside the threshold to recover
    bool immediate = false;        // no warm-up (grace-time rules)
    bool dropWhenMissing = false;  // a missing reading recovers instead of holding
    bool critical = false;
  };
  struct State {
    bool active = false;
    std::optional<AlertTime> overSince;
    std::optional<AlertTime> clearSince;
    double value = 0;
    bool critical = false;
  };

  Reading read(AlertRule rule, const AlertInputs& in, AlertTime now) const;
  std::optional<AlertChange> step(AlertRule rule, const Reading& r, AlertTime now);
  State& state(AlertRule rule) { return states_[static_cast<std::size_t>(rule)]; }
  const State& state(AlertRule rule) const { return states_[static_cast<std::size_t>(rule)]; }
  AlertChange change(AlertRule rule, bool raised) const;

  AlertSettings settings_;
  std::array<State, kAlertRules.size()> states_{};
};

}  // namespace polarune::app
