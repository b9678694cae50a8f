#pragma once
// What an alert's raise or recovery sets off besides the notification: the desktop's event
// sound and the rule's own command. A pure decision from the change and the user's choices,
// so the owner (AlertMonitor) only plays, runs and logs what it is told.
//
// A command gets the alert in its environment:
//   POLARUNE_ALERT_ID         the rule's id ("cpu-hot", ...)
//   POLARUNE_ALERT_STATE      "raised", "recovered", or "test" (the alerts page's Test button)
//   POLARUNE_ALERT_VALUE      the reading (°C, or seconds for the grace-time rules)
//   POLARUNE_ALERT_THRESHOLD  the rule's threshold, same unit
//   POLARUNE_ALERT_TIME       when, UTC, ISO 8601 ("2026-12-15T20:31:02Z")
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "alerts/alert_commands.h"
#include "alerts/alert_rules.h"
#include "alerts/alert_settings.h"

namespace polarune::app {

// The freedesktop sound theme's events.
inline constexpr const char* kRaisedSoundEvent = "dialog-warning";
inline constexpr const char* kRecoveredSoundEvent = "dialog-information";

struct AlertActionPlan {
  AlertEvent event = AlertEvent::Raise;
  const char* soundEvent = nullptr;  // nullptr: no sound
  AlertCommand command;              // empty: nothing to run
};

// Exactly one plan per change; the rules report a raise once however long the alert stays,
// so the sound and the command come once per raise and once per recovery.
AlertActionPlan planAlertActions(const AlertChange& change, const AlertSettings& settings,
                                 const AlertCommands& commands);

// The environment variables a command gets, in the order above. `state` is "raised",
// "recovered" or "test"; `timeMs` UTC milliseconds.
std::vector<std::pair<std::string, std::string>> alertCommandEnvironment(
    AlertRule rule, const std::string& state, double value, double threshold, std::int64_t timeMs);

// How a command's run ended, as written in the alert log.
enum class AlertActionOutcome {
  Done,        // exit code 0
  Failed,      // another exit code, or ended by a signal
  TimedOut,    // still running at the time limit: ended
  NotStarted,  // the program is missing or not executable
  Skipped,     // the rule's previous command still runs
};
const char* alertActionOutcomeName(AlertActionOutcome outcome);

}  // namespace polarune::app
