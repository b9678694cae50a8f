#pragma once
// The words of the alerts, in the chosen language: the rule names of the alerts page, and the
// title and body of a notification, the status bar's tooltip and the tray's tooltip.
#include <QString>

#include "alerts/alert_rules.h"

namespace polarune::app {

QString alertTitle(AlertRule rule);
// What is wrong, with the value and the threshold.
QString alertBody(const AlertChange& change);
QString alertRecoveredBody();
// "title: body" of each active alert, one per line; empty when none is active.
QString alertSummary(const AlertRules& rules);
// A value as shown: whole numbers without decimals, others with one.
QString alertNumber(double v);

}  // namespace polarune::app
