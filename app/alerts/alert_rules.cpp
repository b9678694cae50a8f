/*
 * Turns one snapshot of inputs and a time into the alerts raised or recovered by it. For each
 * rule, evaluate() has read() condense the inputs into a Reading without touching any state, then
 * step() runs that reading through the rule's inactive/active state, kept in states_ between
 * calls. Durations are differences between the times passed in, so these must come from one clock
 * that does not run backwards.
 */
#include "alerts/alert_rules.h"

#include <algorithm>

namespace polarune::app {

namespace {

double secondsBetween(AlertTime from, AlertTime to) {
  return std::chrono::duration<double>(to - from).count();
}

}  // namespace

AlertRules::Reading AlertRules::read(AlertRule rule, const AlertInputs& in, AlertTime now) const {
  const double threshold = settings_.of(rule).threshold;
  // With threshold 90 and hysteresis 2, a reading above 90 counts towards a raise and one of 88 or
  // less towards recovery; anything between counts towards neither.
  const double inside = threshold - settings_.hysteresis;
  Reading r;
  auto temperature = [&](double v, bool present) {
    r.present = present;
    r.value = v;
    r.over = v > threshold;
    r.clear = v <= inside;
  };
  switch (rule) {
    case AlertRule::LinkLost:
      // Only a link the program is meant to keep: auto-connect on, and a cooler that talked.
      r.present = in.autoConnect && in.lastStatusFrame.has_value();
      r.value = r.present ? secondsBetween(*in.lastStatusFrame, now) : 0;
      r.over = r.value > threshold;
      r.clear = !r.over;
      r.immediate = true;
      // Switching auto-connect off makes the reading missing, which ends an active alert at once
      // instead of holding it.
      r.dropWhenMissing = true;
      r.critical = in.autoControl;
      break;
    case AlertRule::CpuHot:
      temperature(in.cpuTemperature, in.cpuTemperature > 0);
      r.critical = true;
      break;
    case AlertRule::WaterHot:
      temperature(in.waterTemperature, in.connected && in.waterTemperature != 0);
      break;
    case AlertRule::Condensation: {
      // How far the colder plate sits below the room.
      const int coldest = std::min(in.leftPlate, in.rightPlate);
      // Ambient 25 with plates at 12 and 14 gives 13, which is over a threshold of 10.
      temperature(in.ambientTemperature - coldest,
                  in.connected && in.statusSinceConnect && in.ambientTemperature != 0);
      r.critical = true;
      break;
    }
    case AlertRule::NotFollowing:
      // Always present, so having no start time reads as "clear" and recovers the alert rather
      // than as a missing reading that would hold it.
      r.present = true;
      r.value = in.notFollowingSince ? secondsBetween(*in.notFollowingSince, now) : 0;
      r.over = in.notFollowingSince && r.value > threshold;
      r.clear = !in.notFollowingSince;
      r.immediate = true;
      break;
  }
  return r;
}

std::optional<AlertChange> AlertRules::step(AlertRule rule, const Reading& r, AlertTime now) {
  State& s = state(rule);
  if (!settings_.of(rule).enabled || (!r.present && r.dropWhenMissing)) {
    s.overSince.reset();
    s.clearSince.reset();
    if (!s.active) return std::nullopt;
    s.active = false;
    return change(rule, false);
  }
  if (!r.present) {
    s.overSince.reset();
    s.clearSince.reset();
    return std::nullopt;
  }
  s.value = r.value;
  // An active rule waits only for "clear", an inactive one only for "over"; the opposite count is
  // dropped.
  const bool wanted = s.active ? r.clear : r.over;
  std::optional<AlertTime>& since = s.active ? s.clearSince : s.overSince;
  (s.active ? s.overSince : s.clearSince).reset();
  if (!wanted) {
    since.reset();
    return std::nullopt;
  }
  if (!since) since = now;
  // With a warm-up of 10, a count begun at second 0 flips the state at the first evaluation from
  // second 10 on, provided no evaluation between broke it.
  if (!r.immediate && secondsBetween(*since, now) < settings_.warmUpSeconds) return std::nullopt;
  since.reset();
  s.active = !s.active;
  // Kept from the raise, so the recovery reports the same urgency even if the inputs have changed
  // since.
  if (s.active) s.critical = r.critical;
  return change(rule, s.active);
}

AlertChange AlertRules::change(AlertRule rule, bool raised) const {
  const State& s = state(rule);
  return AlertChange{rule, raised, s.value, settings_.of(rule).threshold, s.critical};
}

std::vector<AlertChange> AlertRules::evaluate(const AlertInputs& in, AlertTime now) {
  std::vector<AlertChange> changes;
  for (AlertRule rule : kAlertRules) {
    if (auto c = step(rule, read(rule, in, now), now)) changes.push_back(*c);
  }
  return changes;
}

std::vector<AlertRule> AlertRules::activeRules() const {
  std::vector<AlertRule> out;
  for (AlertRule rule : kAlertRules) {
    if (active(rule)) out.push_back(rule);
  }
  return out;
}

AlertChange AlertRules::current(AlertRule rule) const { return change(rule, active(rule)); }

}  // namespace polarune::app
