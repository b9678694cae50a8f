/*
 * Stateless helpers between an alert change and its effects: one picks the sound and command for a
 * change, one describes the alert to the command's process, one names how the run ended.
 */
#include "alerts/alert_actions.h"

#include <QDateTime>
#include <QString>

namespace polarune::app {

AlertActionPlan planAlertActions(const AlertChange& change, const AlertSettings& settings,
                                 const AlertCommands& commands) {
  AlertActionPlan plan;
  plan.event = change.raised ? AlertEvent::Raise : AlertEvent::Recovery;
  if (settings.of(change.rule).sound) {
    plan.soundEvent = change.raised ? kRaisedSoundEvent : kRecoveredSoundEvent;
  }
  // Depends on the event chosen above. With no command set this stays empty, which tells the
  // caller to start nothing.
  plan.command = commands.of(change.rule).of(plan.event);
  return plan;
}

std::vector<std::pair<std::string, std::string>> alertCommandEnvironment(
    AlertRule rule, const std::string& state, double value, double threshold, std::int64_t timeMs) {
  // Fractions of a second are dropped: 1500 ms becomes "1970-01-01T00:00:01Z".
  const QString time = QDateTime::fromMSecsSinceEpoch(timeMs, Qt::UTC).toString(Qt::ISODate);
  return {{"POLARUNE_ALERT_ID", std::string(alertRuleId(rule))},
          {"POLARUNE_ALERT_STATE", state},
          {"POLARUNE_ALERT_VALUE", QString::number(value, 'g', 10).toStdString()},
          {"POLARUNE_ALERT_THRESHOLD", QString::number(threshold, 'g', 10).toStdString()},
          {"POLARUNE_ALERT_TIME", time.toStdString()}};
}

// These names are written to the log file and compared by alertActionOutcomeText, so changing one
// orphans stored entries.
const char* alertActionOutcomeName(AlertActionOutcome outcome) {
  switch (outcome) {
    case AlertActionOutcome::Done:
      return "command-done";
    case AlertActionOutcome::Failed:
      return "command-failed";
    case AlertActionOutcome::TimedOut:
      return "command-timed-out";
    case AlertActionOutcome::NotStarted:
      return "command-not-started";
    case AlertActionOutcome::Skipped:
      return "command-skipped";
  }
  return "command-failed";
}

}  // namespace polarune::app
