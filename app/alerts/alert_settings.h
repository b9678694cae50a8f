#pragma once
// What the user chose for the alerts: per rule an on/off switch, a threshold and whether a
// sound plays, plus the warm-up time and the hysteresis that every temperature rule shares.
// Kept in the preference store under "alerts/..." keys, outside the synced settings record.
// Every rule starts off, and silent. (The rules' own commands are kept apart, in
// alert_commands.h.)
#include <array>
#include <optional>
#include <string>

#include "alerts/alert_rule.h"

namespace polarune::app {

class PreferenceStore;

struct AlertRuleSetting {
  bool enabled = false;
  double threshold = 0;  // °C, or seconds for the grace-time rules
  bool sound = false;    // the desktop's event sound on a raise and a recovery
};

// The values a field of the alerts page accepts, both ends included.
struct AlertValueRange {
  double min = 0;
  double max = 0;
};

struct AlertSettings {
  std::array<AlertRuleSetting, kAlertRules.size()> rules{{
      {false, 20},  // link lost: seconds since the last status frame
      {false, 90},  // CPU hot
      {false, 45},  // water hot
      {false, 10},  // condensation: how far a plate may sit below ambient
      {false, 15},  // not following: seconds the cooler has reported other values
  }};
  double warmUpSeconds = 10;
  double hysteresis = 2;

  AlertRuleSetting& of(AlertRule rule) { return rules[static_cast<std::size_t>(rule)]; }
  const AlertRuleSetting& of(AlertRule rule) const { return rules[static_cast<std::size_t>(rule)]; }

  // Stored values that are missing or unusable (not a number, out of range) keep the default.
  static AlertSettings load(const PreferenceStore& store);
  void save(PreferenceStore& store) const;
};

AlertValueRange thresholdRange(AlertRule rule);
inline constexpr AlertValueRange kWarmUpRange{0, 600};
inline constexpr AlertValueRange kHysteresisRange{0, 20};

// The number in `text` (blanks around it allowed) when it lies in `range`; nullopt for text
// that is not a plain number, not finite or out of range.
std::optional<double> parseAlertValue(const std::string& text, AlertValueRange range);

// Preference keys, e.g. "alerts/cpu-hot/threshold".
std::string alertKey(AlertRule rule, const char* field);

}  // namespace polarune::app
