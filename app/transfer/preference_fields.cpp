#include "transfer/preference_fields.h"

#include "alerts/alert_settings.h"
#include "appearance/appearance_setting.h"

#include <QString>

#include <cmath>

namespace polarune::app {

using json = nlohmann::ordered_json;

namespace {

PreferenceField flag(std::string key, std::string on, std::string off) {
  PreferenceField f;
  f.key = std::move(key);
  f.kind = PreferenceField::Kind::Flag;
  f.onText = std::move(on);
  f.offText = std::move(off);
  return f;
}

PreferenceField number(std::string key, double min, double max, bool whole, bool nullable = false) {
  PreferenceField f;
  f.key = std::move(key);
  f.kind = PreferenceField::Kind::Number;
  f.min = min;
  f.max = max;
  f.whole = whole;
  f.nullable = nullable;
  return f;
}

PreferenceField choice(std::string key, std::vector<std::string> choices) {
  PreferenceField f;
  f.key = std::move(key);
  f.kind = PreferenceField::Kind::Choice;
  f.choices = std::move(choices);
  return f;
}

std::vector<PreferenceField> makeFields() {
  std::vector<PreferenceField> fields;
  for (AlertRule rule : kAlertRules) {
    const AlertValueRange range = thresholdRange(rule);
    fields.push_back(flag(alertKey(rule, "enabled"), "true", "false"));
    fields.push_back(number(alertKey(rule, "threshold"), range.min, range.max, false));
  }
  fields.push_back(number("alerts/warmUpSeconds", kWarmUpRange.min, kWarmUpRange.max, false));
  fields.push_back(number("alerts/hysteresis", kHysteresisRange.min, kHysteresisRange.max, false));
  fields.push_back(flag("background/keepRunning", "true", "false"));
  // "" keeps the cooler as it is; 0..2 are its own modes.
  fields.push_back(number("background/exitMode", 0, 2, true, true));
  fields.push_back(flag("background/handOverBeforeSleep", "true", "false"));
  fields.push_back(flag("history/enabled", "1", "0"));
  fields.push_back(flag("scripting/allowControl", "1", "0"));
  fields.push_back(flag("applied/readBack", "1", "0"));
  fields.push_back(number("applied/graceSeconds", 1, 3600, true));
  fields.push_back(choice(kAppearanceKey, {"system", "light", "dark"}));
  return fields;
}

std::string numberText(double v) { return QString::number(v, 'g', 15).toStdString(); }

std::string describeRange(const PreferenceField& f) {
  return numberText(f.min) + " to " + numberText(f.max);
}

}  // namespace

std::optional<json> PreferenceField::toJson(const std::string& stored) const {
  switch (kind) {
    case Kind::Flag:
      if (stored == onText) return json(true);
      if (stored == offText) return json(false);
      return std::nullopt;
    case Kind::Number: {
      if (stored.empty()) return nullable ? std::optional<json>(json(nullptr)) : std::nullopt;
      bool ok = false;
      const double v = QString::fromStdString(stored).trimmed().toDouble(&ok);
      if (!ok || !std::isfinite(v) || v < min || v > max) return std::nullopt;
      if (whole) {
        if (v != std::floor(v)) return std::nullopt;
        return json(static_cast<std::int64_t>(v));
      }
      return json(v);
    }
    case Kind::Choice:
      for (const auto& c : choices) {
        if (c == stored) return json(stored);
      }
      return std::nullopt;
  }
  return std::nullopt;
}

std::optional<std::string> PreferenceField::fromJson(const json& value, std::string& why) const {
  switch (kind) {
    case Kind::Flag:
      if (!value.is_boolean()) {
        why = "must be true or false";
        return std::nullopt;
      }
      return value.get<bool>() ? onText : offText;
    case Kind::Number: {
      if (value.is_null() && nullable) return std::string();
      if (!value.is_number()) {
        why = nullable ? "must be a number or null" : "must be a number";
        return std::nullopt;
      }
      const double v = value.get<double>();
      if (!std::isfinite(v) || v < min || v > max) {
        why = "must lie from " + describeRange(*this);
        return std::nullopt;
      }
      if (whole && (value.is_number_float() && v != std::floor(v))) {
        why = "must be a whole number";
        return std::nullopt;
      }
      return whole ? std::to_string(static_cast<std::int64_t>(v)) : numberText(v);
    }
    case Kind::Choice: {
      std::string list;
      for (const auto& c : choices) list += (list.empty() ? "" : ", ") + c;
      if (!value.is_string()) {
        why = "must be one of " + list;
        return std::nullopt;
      }
      for (const auto& c : choices) {
        if (c == value.get<std::string>()) return c;
      }
      why = "must be one of " + list;
      return std::nullopt;
    }
  }
  return std::nullopt;
}

const std::vector<PreferenceField>& preferenceFields() {
  static const std::vector<PreferenceField> kFields = makeFields();
  return kFields;
}

const PreferenceField* preferenceField(const std::string& key) {
  for (const auto& f : preferenceFields()) {
    if (f.key == key) return &f;
  }
  return nullptr;
}

}  // namespace polarune::app
