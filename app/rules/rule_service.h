#pragma once
// The owner of the automatic switching, made once at start-up (app/main.cpp) for the life of
// the process. On every tick of the control loop it gathers what holds (programs running, the
// power profile, the clock), asks the pure decision (rule_decision.h) and sends what it
// returns through the Controller, logging one line and writing a history event with the
// rule's name. It also keeps the one line that says what drives the cooler now (a rule, or
// the automatic control's own reason) for the views and D-Bus.
//
// The process table is read only while an enabled program rule exists.
#include <QDBusConnection>

#include <chrono>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "common/subscription.h"
#include "control/control_explanation.h"
#include "rules/process_table.h"
#include "rules/rule_decision.h"
#include "rules/rule_settings.h"

namespace polarune::app::rules {

class PowerProfileWatch;

class RuleService {
 public:
  // The key of the decision line among the status notes (the tray tooltip).
  static constexpr const char* kStatusNoteKey = "decision";

  static RuleService& instance();

  // Reads the rules, watches the power profile on `systemBus` and the control's signals.
  void start(QDBusConnection systemBus);
  void stop();
  bool started() const { return started_; }

  // The stored rules changed (the page saved them): read them again and decide at once.
  void reload();

  const RuleSettings& settings() const { return settings_; }
  const std::vector<RuleStatus>& statuses() const { return decision_.statuses; }
  // The rule in force (not overridden by a hand-chosen mode), -1 none.
  int inForce() const { return decision_.inForce; }
  std::string activeRuleName() const;
  // "Rule 2 (Night): document mode", or the automatic control's reason, in the current
  // language.
  std::string decisionLine() const;
  // The status of rule `index` as the page and polarune-ctl show it.
  std::string statusText(std::size_t index) const;
  // Whether the last tick read the process table (benchmarks, tests).
  bool readProcessesLastTick() const { return readProcesses_; }

  // One decision now (the loop's tick calls it).
  void step();

  // Published after every decision and every reload.
  Broadcast<int> changed;

 private:
  RuleService() = default;
  std::vector<bool> conditionsNow();
  void handChosen(int coolerMode);
  void send(int coolerMode, int rule);
  void refreshNote();

  bool started_ = false;
  RuleSettings settings_;
  RuleMemory memory_;
  RuleDecision decision_;
  ProcessTable processes_;
  bool readProcesses_ = false;
  std::optional<LastAutoCommand> lastCommand_;
  std::string settingFault_;
  std::unique_ptr<PowerProfileWatch> profile_;
  std::vector<Subscription> subscriptions_;
};

}  // namespace polarune::app::rules
