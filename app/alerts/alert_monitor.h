#pragma once
// Runs the alert rules for the life of the process: watches the control through its signals
// (a loop tick for the CPU, a frame read for the cooler's values and the last status time),
// keeps the log, sends the desktop notifications, plays the rules' sounds and runs their
// commands (alert_actions.h decides which), and tells the window's views (status bar, tray,
// alerts page) through `changed`. Widget-free; the screens only read it.
#include <QString>

#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "alerts/alert_command_runner.h"
#include "alerts/alert_commands.h"
#include "alerts/alert_log.h"
#include "alerts/alert_rules.h"
#include "alerts/alert_sound.h"
#include "alerts/alert_texts.h"
#include "common/subscription.h"

namespace polarune::app {

class DesktopNotifier;
class PreferenceStore;

struct AlertMonitorOptions {
  std::string logPath = AlertLog::defaultPath();  // "" = memory only
  bool notify = true;                             // desktop notifications on the session bus
  AlertSound::Player soundPlayer;                 // none: libcanberra
  AlertCommandLimits commandLimits;
};

class AlertMonitor {
 public:
  // The key of the alerts' line among the status notes (the tray's tooltip and look).
  static constexpr const char* kStatusNoteKey = "alerts";

  static AlertMonitor& instance();
  ~AlertMonitor();

  // Reads the settings from `store` (nullptr: defaults) and starts watching the control.
  void start(PreferenceStore* store, const AlertMonitorOptions& options = {});
  // Stops watching and forgets the alerts (tests).
  void stop();
  bool started() const { return started_; }

  const AlertSettings& settings() const { return rules_.settings(); }
  // Applies and stores new settings; the rules look again at once.
  void setSettings(const AlertSettings& settings);

  const AlertCommands& commands() const { return commands_; }
  // Stores the rules' commands (only in the local preference store).
  void setCommands(const AlertCommands& commands);
  // Reads the commands again from the store (an imported setup wrote them there).
  void reloadCommands();
  // Runs `command` for `rule` as its raise would, with the state "test" and the rule's
  // current value (or 0) and threshold; the result goes to the log like any run's. False
  // when it was not started (before start, skipped, or not startable).
  bool testCommand(AlertRule rule, const AlertCommand& command);
  // nullptr before start.
  AlertCommandRunner* commandRunner() { return runner_.get(); }

  // Stable ids of the active alerts, in the rules' order ("link-lost", "cpu-hot", ...).
  std::vector<std::string> activeIds() const;
  const AlertRules& rules() const { return rules_; }
  // "title: body" per active alert, one per line; empty when none.
  QString summary() const { return alertSummary(rules_); }
  // nullptr before start.
  AlertLog* log() { return log_.get(); }
  // nullptr before start or without notifications.
  const DesktopNotifier* notifier() const { return notifier_.get(); }

  // Runs after every change of the active alerts or their values.
  Broadcast<int> changed;
  // Asked to show the window (the notifications' "open" action).
  std::function<void()> showWindow;

  // Seams: the time, and since when the cooler has not followed the last command (none
  // until something reports it).
  std::function<AlertTime()> now = [] { return std::chrono::steady_clock::now(); };
  std::function<std::optional<AlertTime>()> notFollowingSince = [] {
    return std::optional<AlertTime>();
  };
  // Whether something reports the cooler's applied state; the "not following" rule is only
  // offered once it does.
  bool notFollowingKnown = false;

  // Looks at the current state once (the signals call it; tests may too).
  void evaluate();

  // Over the machine's sleep: nothing is raised or recovered while paused. On resume the
  // grace-time rules (link lost, not following) count from that moment, so a night of sleep
  // is not a lost link, while a link that does not come back still raises after its grace.
  void pause();
  void resume();
  bool paused() const { return paused_; }

 private:
  AlertMonitor() = default;
  void onFrame(int kind);
  void apply(const std::vector<AlertChange>& changes);
  void showInStatusNotes() const;
  void act(const AlertChange& change);
  void logCommand(const AlertCommandResult& result);

  bool started_ = false;
  bool paused_ = false;
  std::optional<AlertTime> countFrom_;
  bool quitHooked_ = false;
  PreferenceStore* store_ = nullptr;
  AlertRules rules_;
  AlertInputs inputs_;
  std::unique_ptr<AlertLog> log_;
  std::unique_ptr<DesktopNotifier> notifier_;
  AlertCommands commands_;
  std::unique_ptr<AlertSound> sound_;
  std::unique_ptr<AlertCommandRunner> runner_;
  std::vector<QString> shownBodies_;
  std::vector<Subscription> subscriptions_;
};

}  // namespace polarune::app
