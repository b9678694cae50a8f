#pragma once
// The words of the alerts' actions in the chosen language: how a command's run ended, as the
// alerts page's log and its Test button show it.
#include <QString>

#include "alerts/alert_log.h"

namespace polarune::app {

// "Command finished", "Command timed out and was ended", ... for an action's outcome name.
QString alertActionOutcomeText(const std::string& action);
// One line for an action's entry: the outcome, the exit code where there is one, and the
// output's (or reason's) first line, shortened.
QString alertActionSummary(const AlertLogEntry& entry);

}  // namespace polarune::app
