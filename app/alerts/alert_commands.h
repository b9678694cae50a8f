#pragma once
// The user's own commands of the alert rules: per rule one to run when the alert is raised and
// one when it recovers, each a program path and its arguments, kept as a list and started as
// such (never through a shell, never split from one string).
//
// Commands run programs, so they live only in this machine's preference store, all under one
// group, "alertCommands/": never in the synced settings record, never uploaded or downloaded,
// and nothing on D-Bus sets them. A settings import that carries keys of that group must show
// them to the user before they are used (`isAlertCommandKey`).
#include <array>
#include <cstddef>
#include <optional>
#include <string>
#include <vector>

#include "alerts/alert_rule.h"

namespace polarune::app {

class PreferenceStore;

// argv[0] is the program (an absolute path), the rest its arguments verbatim. Empty: none.
using AlertCommand = std::vector<std::string>;

enum class AlertEvent { Raise, Recovery };

struct AlertRuleCommands {
  AlertCommand raise;
  AlertCommand recovery;

  AlertCommand& of(AlertEvent e) { return e == AlertEvent::Raise ? raise : recovery; }
  const AlertCommand& of(AlertEvent e) const { return e == AlertEvent::Raise ? raise : recovery; }
  bool operator==(const AlertRuleCommands&) const = default;
};

struct AlertCommands {
  std::array<AlertRuleCommands, kAlertRules.size()> rules{};

  AlertRuleCommands& of(AlertRule rule) { return rules[static_cast<std::size_t>(rule)]; }
  const AlertRuleCommands& of(AlertRule rule) const {
    return rules[static_cast<std::size_t>(rule)];
  }
  bool operator==(const AlertCommands&) const = default;

  // Stored values that cannot be read (not a JSON list of strings, beyond the limits below,
  // a program that is not an absolute path) count as no command, with one line each.
  static AlertCommands load(const PreferenceStore& store);
  void save(PreferenceStore& store) const;
};

// The group every command key lives under, and its keys: "alertCommands/cpu-hot/raise".
inline constexpr const char* kAlertCommandsGroup = "alertCommands";
std::string alertCommandKey(AlertRule rule, AlertEvent event);
// Whether a preference key holds a command (for imports, which must show those first).
bool isAlertCommandKey(const std::string& key);

// Limits on what is stored and run: arguments per command and characters per argument.
inline constexpr std::size_t kMaxCommandArguments = 64;
inline constexpr std::size_t kMaxCommandArgumentLength = 4096;

// A command as stored (a JSON list of strings) and back; nullopt for text that is not one,
// or one beyond the limits or whose program is not an absolute path. "" is no command.
std::string alertCommandText(const AlertCommand& command);
std::optional<AlertCommand> parseAlertCommand(const std::string& text);

}  // namespace polarune::app
