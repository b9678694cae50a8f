#pragma once
// The program's own settings that travel in an exported setup: every block of the preference
// store outside "KConfig" (alerts with their sounds and commands, background, history,
// scripting, the metrics endpoint, applied-state watch, appearance, rules), each key with the
// JSON type and the values it accepts. Only keys listed here are written or read: the login
// token ("KUser"), the machine's identity ("serialNumber") and the account server's address
// ("KServerUrl", where passwords are sent) never travel.
//
// A block added to the store later joins this list with its keys, so it is exported, and an
// import checks its values like the others'.
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

namespace polarune::app {

struct PreferenceField {
  enum class Kind { Flag, Number, Choice, Json };

  std::string key;
  Kind kind = Kind::Flag;
  // Flag: the texts the store keeps for on and off.
  std::string onText;
  std::string offText;
  // Number: the accepted range (both ends included), whether only whole numbers, and whether
  // null stands for the stored "" (not set).
  double min = 0;
  double max = 0;
  bool whole = false;
  bool nullable = false;
  // Choice: the accepted texts.
  std::vector<std::string> choices;
  // Json: a stored JSON text (a list of rules, a command's argument list) that travels as the
  // JSON value itself. `check` turns a value into the text to store, or says why it cannot
  // (the same reading the program applies to the stored text); "" stores nothing.
  std::function<std::optional<std::string>(const nlohmann::ordered_json&, std::string& why)> check;
  // Json: what an export writes for the stored text, when that is not simply its value (the
  // usable rules of a list that also holds broken ones).
  std::function<std::optional<nlohmann::ordered_json>(const std::string& stored)> exported;

  // The stored text as a JSON value; nullopt for a text this field would not accept (a
  // hand-edited file), which is then not exported.
  std::optional<nlohmann::ordered_json> toJson(const std::string& stored) const;
  // The text to store for `value`; nullopt with `why` set when the value has the wrong type
  // or lies outside what the field accepts.
  std::optional<std::string> fromJson(const nlohmann::ordered_json& value, std::string& why) const;
};

// Every field, in the order they are written.
const std::vector<PreferenceField>& preferenceFields();
const PreferenceField* preferenceField(const std::string& key);

}  // namespace polarune::app
