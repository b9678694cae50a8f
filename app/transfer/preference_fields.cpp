/*
 * Holds the table of preferences that travel in a settings file and converts each between the text
 * in the store and a JSON value. The table is built once, on first use, and an entry's kind
 * decides how both directions work. toJson serves the export and gives nothing for text the entry
 * does not accept; fromJson serves the import and gives either the text to store or a reason for
 * refusing. Alert commands and rules hand this work to functions set in their entries, which run
 * the alert and rule parsers.
 */
#include "transfer/preference_fields.h"

#include "alerts/alert_commands.h"
#include "alerts/alert_settings.h"
#include "appearance/appearance_setting.h"
#include "rules/rule_settings.h"

#include <QString>

#include <cmath>

namespace polarune::app {

using json = nlohmann::ordered_json;

namespace {

// The two texts are given per field because the store holds both spellings: "1" and "0" for
// history/enabled, "true" and "false" for metrics/serve. toJson compares them exactly, so a "1"
// stored under metrics/serve is not exported.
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

// `check` must be a callable function, since fromJson calls it without testing it. `exported`
// stays empty unless the caller sets it on the finished entry.
PreferenceField jsonText(
    std::string key,
    std::function<std::optional<std::string>(const json&, std::string& why)> check) {
  PreferenceField f;
  f.key = std::move(key);
  f.kind = PreferenceField::Kind::Json;
  f.check = std::move(check);
  return f;
}

// A command travels as its argument list; an empty list (or null) is no command. The program
// path must be absolute, as when the alerts page stores it.
std::optional<std::string> commandText(const json& value, std::string& why) {
  // The empty string is a success here, the text to store for "no command"; a refusal is nullopt
  // with `why` set.
  if (value.is_null() || (value.is_array() && value.empty())) return std::string();
  if (!value.is_array()) {
    why = "must be a list of the program and its arguments";
    return std::nullopt;
  }
  // The value is turned into text before it is tested, so the parser judges exactly the text that
  // will be stored.
  const std::string text = value.dump();
  if (!parseAlertCommand(text)) {
    why = "must be a list of at most " + std::to_string(kMaxCommandArguments) +
          " texts, the first an absolute program path";
    return std::nullopt;
  }
  return text;
}

// Every rule of an imported list must be usable: a broken entry is kept when the user's own
// store holds it, but is not brought in from a file.
std::optional<std::string> rulesText(const json& value, std::string& why) {
  if (!value.is_array()) {
    why = "must be a list of rules";
    return std::nullopt;
  }
  const std::string text = value.dump();
  // The length is tested before parsing, so an oversized list costs no rule parsing.
  if (text.size() > rules::kMaxListBytes) {
    why = "is longer than " + std::to_string(rules::kMaxListBytes / 1024) + " KiB";
    return std::nullopt;
  }
  // The callback drops what parseList reports, because a broken entry carries its own reason,
  // which the loop below puts into `why` with the rule's position and name.
  const auto list = rules::RuleSettings::parseList(text, [](const std::string&) {});
  for (std::size_t i = 0; i < list.size(); ++i) {
    if (list[i].broken()) {
      why = "rule " + std::to_string(i + 1) + " (" + list[i].name +
            ") cannot be used: " + list[i].brokenReason;
      return std::nullopt;
    }
  }
  // What gets stored is the parsed list written out again, not the text from the file.
  return rules::RuleSettings::listText(list);
}

// The usable rules of the stored list; its broken entries stay behind on this machine.
std::optional<json> usableRules(const std::string& stored) {
  const auto list = rules::RuleSettings::parseList(stored, [](const std::string&) {});
  std::vector<rules::Rule> usable;
  for (const auto& r : list) {
    if (!r.broken()) usable.push_back(r);
  }
  // listText gives text, while an export needs a value, so it is parsed back. With exceptions
  // turned off a failed parse yields a discarded value, and the nullopt made from it leaves the
  // key out of the export.
  json value = json::parse(rules::RuleSettings::listText(usable), nullptr, false);
  if (value.is_discarded()) return std::nullopt;
  return value;
}

std::vector<PreferenceField> makeFields() {
  std::vector<PreferenceField> fields;
  for (AlertRule rule : kAlertRules) {
    // Each alert rule has its own threshold limits, so the range is fetched per rule and not
    // shared as the warm-up and hysteresis ranges are.
    const AlertValueRange range = thresholdRange(rule);
    fields.push_back(flag(alertKey(rule, "enabled"), "true", "false"));
    fields.push_back(flag(alertKey(rule, "sound"), "true", "false"));
    fields.push_back(number(alertKey(rule, "threshold"), range.min, range.max, false));
  }
  // Commands run programs: an import shows each one among its changes before it applies.
  for (AlertRule rule : kAlertRules) {
    for (AlertEvent event : {AlertEvent::Raise, AlertEvent::Recovery}) {
      fields.push_back(jsonText(alertCommandKey(rule, event), commandText));
    }
  }
  fields.push_back(number("alerts/warmUpSeconds", kWarmUpRange.min, kWarmUpRange.max, false));
  fields.push_back(number("alerts/hysteresis", kHysteresisRange.min, kHysteresisRange.max, false));
  fields.push_back(flag("background/keepRunning", "true", "false"));
  // "" keeps the cooler as it is; 0..2 are its own modes.
  fields.push_back(number("background/exitMode", 0, 2, true, true));
  fields.push_back(flag("background/handOverBeforeSleep", "true", "false"));
  fields.push_back(flag("history/enabled", "1", "0"));
  fields.push_back(flag("scripting/allowControl", "1", "0"));
  fields.push_back(flag("metrics/serve", "true", "false"));
  fields.push_back(number("metrics/port", 1024, 65535, true));
  fields.push_back(flag("applied/readBack", "1", "0"));
  fields.push_back(number("applied/graceSeconds", 1, 3600, true));
  fields.push_back(choice(kAppearanceKey, {"system", "light", "dark"}));
  fields.push_back(jsonText(rules::RuleSettings::kListKey, rulesText));
  // back() is the rules entry pushed on the line above. A push placed between the two would give
  // the export filter to another field and leave the rules without it.
  fields.back().exported = usableRules;
  fields.push_back(number(rules::RuleSettings::kSettleKey, 0, rules::kMaxSettleSeconds, true));
  return fields;
}

// Fifteen significant digits keep 0.1 as "0.1" instead of showing its binary rounding, and the 'g'
// format drops trailing zeros, so 80.0 becomes "80". QString::number ignores the user's locale, so
// the decimal separator is a point on every machine.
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
      // For a nullable field the result is an optional that holds JSON null, which is exported;
      // nullopt would leave the key out.
      if (stored.empty()) return nullable ? std::optional<json>(json(nullptr)) : std::nullopt;
      bool ok = false;
      const double v = QString::fromStdString(stored).trimmed().toDouble(&ok);
      if (!ok || !std::isfinite(v) || v < min || v > max) return std::nullopt;
      if (whole) {
        if (v != std::floor(v)) return std::nullopt;
        // Stored as an integer so that the file shows 2 and not 2.0.
        return json(static_cast<std::int64_t>(v));
      }
      return json(v);
    }
    case Kind::Choice:
      for (const auto& c : choices) {
        if (c == stored) return json(stored);
      }
      return std::nullopt;
    case Kind::Json: {
      if (stored.empty()) return std::nullopt;
      // The filter goes before `check`, which refuses a rule list as a whole when one rule is
      // broken; the filter keeps the usable ones.
      if (exported) return exported(stored);
      json value = json::parse(stored, nullptr, false);
      std::string why;
      if (value.is_discarded() || !check(value, why)) return std::nullopt;
      return value;
    }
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
      // The value has to be whole, not its JSON type: 30.0 passes and is stored as "30", while
      // 30.5 is refused.
      if (whole && (value.is_number_float() && v != std::floor(v))) {
        why = "must be a whole number";
        return std::nullopt;
      }
      return whole ? std::to_string(static_cast<std::int64_t>(v)) : numberText(v);
    }
    case Kind::Choice: {
      std::string list;
      // Built before the tests because both refusals show it, for the appearance field as "must be
      // one of system, light, dark".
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
    case Kind::Json:
      return check(value, why);
  }
  return std::nullopt;
}

const std::vector<PreferenceField>& preferenceFields() {
  // The list is const and lives until the program ends, so the pointers that preferenceField
  // returns stay valid and may be kept.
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
