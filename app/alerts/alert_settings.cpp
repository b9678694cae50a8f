/*
 * Loads and saves the alert settings as text in the preference store, and checks numbers on the
 * way in. load() starts from the defaults and overwrites a field only when its key holds a usable
 * value, so a damaged entry costs just that one setting. save() writes every field under the same
 * keys, built by alertKey() for the per-rule ones.
 */
#include "alerts/alert_settings.h"

#include <cmath>

#include <QString>

#include "common/storage_manager.h"

namespace polarune::app {

namespace {

constexpr AlertValueRange kDegrees{0, 150};
// A grace time shorter than a few loop ticks would fire between two ordinary frames.
constexpr AlertValueRange kGraceSeconds{5, 3600};

const char* const kWarmUpKey = "alerts/warmUpSeconds";
const char* const kHysteresisKey = "alerts/hysteresis";

std::string number(double v) { return QString::number(v).toStdString(); }

// Leaves `into` untouched when the key is absent or its text is refused; the caller must have put
// the default there first.
void readNumber(const PreferenceStore& store, const std::string& key, AlertValueRange range,
                double& into) {
  if (auto text = store.getString(key)) {
    if (auto v = parseAlertValue(*text, range)) into = *v;
  }
}

}  // namespace

std::string alertKey(AlertRule rule, const char* field) {
  return "alerts/" + std::string(alertRuleId(rule)) + "/" + field;
}

AlertValueRange thresholdRange(AlertRule rule) {
  return alertRuleCountsSeconds(rule) ? kGraceSeconds : kDegrees;
}

std::optional<double> parseAlertValue(const std::string& text, AlertValueRange range) {
  bool ok = false;
  const QString trimmed = QString::fromStdString(text).trimmed();
  // Only digits, one point and a leading minus: "inf", "nan" and exponents are refused too.
  for (QChar c : trimmed) {
    if (!c.isDigit() && c != '.' && c != '-') return std::nullopt;
  }
  const double v = trimmed.toDouble(&ok);
  // Both ends are accepted: for a grace time "5" passes and "4.9" is refused.
  if (!ok || !std::isfinite(v) || v < range.min || v > range.max) return std::nullopt;
  return v;
}

AlertSettings AlertSettings::load(const PreferenceStore& store) {
  AlertSettings s;
  for (AlertRule rule : kAlertRules) {
    AlertRuleSetting& r = s.of(rule);
    // An absent key keeps the default, but a present one with any text other than "true" switches
    // the rule off.
    if (auto on = store.getString(alertKey(rule, "enabled"))) r.enabled = *on == "true";
    if (auto on = store.getString(alertKey(rule, "sound"))) r.sound = *on == "true";
    readNumber(store, alertKey(rule, "threshold"), thresholdRange(rule), r.threshold);
  }
  readNumber(store, kWarmUpKey, kWarmUpRange, s.warmUpSeconds);
  readNumber(store, kHysteresisKey, kHysteresisRange, s.hysteresis);
  return s;
}

void AlertSettings::save(PreferenceStore& store) const {
  for (AlertRule rule : kAlertRules) {
    const AlertRuleSetting& r = of(rule);
    store.setString(alertKey(rule, "enabled"), r.enabled ? "true" : "false");
    store.setString(alertKey(rule, "sound"), r.sound ? "true" : "false");
    store.setString(alertKey(rule, "threshold"), number(r.threshold));
  }
  store.setString(kWarmUpKey, number(warmUpSeconds));
  store.setString(kHysteresisKey, number(hysteresis));
}

}  // namespace polarune::app
