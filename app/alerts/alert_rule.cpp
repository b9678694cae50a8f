/*
 * Maps each alert rule to its text id and back; the reverse lookup searches with the forward
 * mapping, so each id is spelled in one place and an unknown one gives nullopt.
 */
#include "alerts/alert_rule.h"

namespace polarune::app {

std::string_view alertRuleId(AlertRule rule) {
  switch (rule) {
    case AlertRule::LinkLost:
      return "link-lost";
    case AlertRule::CpuHot:
      return "cpu-hot";
    case AlertRule::WaterHot:
      return "water-hot";
    case AlertRule::Condensation:
      return "condensation";
    case AlertRule::NotFollowing:
      return "not-following";
  }
  return "";
}

std::optional<AlertRule> alertRuleFromId(std::string_view id) {
  for (AlertRule rule : kAlertRules) {
    if (alertRuleId(rule) == id) return rule;
  }
  return std::nullopt;
}

// thresholdRange() picks seconds or degrees by this answer.
bool alertRuleCountsSeconds(AlertRule rule) {
  return rule == AlertRule::LinkLost || rule == AlertRule::NotFollowing;
}

}  // namespace polarune::app
