/*
 * Moves the alert commands between memory and the preference store, one key per rule and event,
 * each value a JSON list. Loading passes every stored text through parseAlertCommand, so a value
 * edited by hand meets the same limits as others.
 */
#include "alerts/alert_commands.h"

#include <nlohmann/json.hpp>

#include "common/log_util.h"
#include "common/storage_manager.h"

namespace polarune::app {

namespace {

const char* eventWord(AlertEvent e) { return e == AlertEvent::Raise ? "raise" : "recovery"; }

}  // namespace

std::string alertCommandKey(AlertRule rule, AlertEvent event) {
  return std::string(kAlertCommandsGroup) + "/" + std::string(alertRuleId(rule)) + "/" +
         eventWord(event);
}

// The slash is part of the prefix, so "alertCommandsOld/x" does not match. A key shorter than the
// prefix compares unequal.
bool isAlertCommandKey(const std::string& key) {
  const std::string prefix = std::string(kAlertCommandsGroup) + "/";
  return key.compare(0, prefix.size(), prefix) == 0;
}

std::string alertCommandText(const AlertCommand& command) {
  if (command.empty()) return {};
  return nlohmann::json(command).dump();
}

std::optional<AlertCommand> parseAlertCommand(const std::string& text) {
  if (text.empty()) return AlertCommand{};
  // A whole list of the longest arguments, quoted and escaped, stays well below this.
  if (text.size() > kMaxCommandArguments * (kMaxCommandArgumentLength * 6 + 4)) {
    return std::nullopt;
  }
  // With exceptions off, broken JSON yields a discarded value, which fails the is_array test.
  const auto j = nlohmann::json::parse(text, nullptr, false);
  if (!j.is_array() || j.empty() || j.size() > kMaxCommandArguments) return std::nullopt;
  AlertCommand command;
  for (const auto& item : j) {
    if (!item.is_string()) return std::nullopt;
    std::string s = item.get<std::string>();
    if (s.size() > kMaxCommandArgumentLength || s.find('\0') != std::string::npos) {
      return std::nullopt;
    }
    command.push_back(std::move(s));
  }
  if (command.front().empty() || command.front().front() != '/') return std::nullopt;
  return command;
}

AlertCommands AlertCommands::load(const PreferenceStore& store) {
  AlertCommands commands;
  for (AlertRule rule : kAlertRules) {
    for (AlertEvent event : {AlertEvent::Raise, AlertEvent::Recovery}) {
      const std::string key = alertCommandKey(rule, event);
      const auto text = store.getString(key);
      if (!text) continue;
      if (auto c = parseAlertCommand(*text)) {
        commands.of(rule).of(event) = std::move(*c);
      } else {
        // The slot keeps its default empty command, and loading goes on with the other keys.
        LogUtil::info("alerts: the stored command " + key + " cannot be read; it will not run");
      }
    }
  }
  return commands;
}

void AlertCommands::save(PreferenceStore& store) const {
  for (AlertRule rule : kAlertRules) {
    for (AlertEvent event : {AlertEvent::Raise, AlertEvent::Recovery}) {
      // Rules without a command are written as "", which overwrites a command removed since the
      // last save.
      store.setString(alertCommandKey(rule, event), alertCommandText(of(rule).of(event)));
    }
  }
}

}  // namespace polarune::app
