#pragma once
// The alert rules by name. The ids are stable lower-case words: they appear in the alert log,
// in the scripting interface's list of active alerts and in the preference keys.
#include <array>
#include <optional>
#include <string_view>

namespace polarune::app {

enum class AlertRule { LinkLost, CpuHot, WaterHot, Condensation, NotFollowing };

inline constexpr std::array<AlertRule, 5> kAlertRules{AlertRule::LinkLost, AlertRule::CpuHot,
                                                      AlertRule::WaterHot, AlertRule::Condensation,
                                                      AlertRule::NotFollowing};

// "link-lost", "cpu-hot", "water-hot", "condensation", "not-following".
std::string_view alertRuleId(AlertRule rule);
std::optional<AlertRule> alertRuleFromId(std::string_view id);

// Whether the rule's threshold is a time in seconds (a grace time) rather than degrees.
bool alertRuleCountsSeconds(AlertRule rule);

}  // namespace polarune::app
