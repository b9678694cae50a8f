#pragma once

#include "alerts/alert_monitor.h"

// A monitor that keeps its log in memory and sends no notifications.
inline polarune::app::AlertMonitorOptions memoryOnlyAlerts() {
  polarune::app::AlertMonitorOptions options;
  options.logPath = "";
  options.notify = false;
  return options;
}
