/*
 * Gathers the state that the metrics text is made from out of the program's singletons into one
 * plain struct, so that the formatting needs none of them. What is not known stays an empty
 * optional or an empty string, which the formatter leaves out.
 */
#include "scripting/metrics_source.h"

#include "alerts/alert_monitor.h"
#include "common/global.h"
#include "control/applied_state.h"
#include "control/applied_watch.h"
#include "control/controller.h"
#include "history/history_service.h"
#include "scripting/cooler_status.h"

namespace polarune::app {

MetricsSnapshot currentMetrics(bool statusSinceLink, std::optional<double> cpuCelsius) {
  const ControlState state = Controller::instance().state();
  const Fan& fan = Global::instance().fan;
  MetricsSnapshot s;
  s.connected = !state.connectedName.empty();
  s.cpuCelsius = cpuCelsius;
  // Needs both conditions: without a status frame on this link, whatever `fan` holds is not a
  // reading of this cooler, so the fields stay empty.
  if (s.connected && statusSinceLink) {
    s.waterCelsius = fan.hotTemp;
    s.ambientCelsius = fan.envTemp;
    s.leftPlateCelsius = fan.letftPanelTemp;
    s.rightPlateCelsius = fan.rightPanelTemp;
    s.pumpPercent = fan.waterPower;
    s.fanPercent = fan.fanPower;
    s.mode = scriptModeName(state.modeKey).toStdString();
  }
  const history::LinkHealthSnapshot link =
      history::HistoryService::instance().linkHealth().snapshot();
  s.framesLastMinute = link.framesLastMinute;
  // Milliseconds become fractional seconds: 1500 gives 1.5.
  if (link.lastFrameAgeMs) s.lastFrameAgeSeconds = *link.lastFrameAgeMs / 1000.0;
  if (link.connectedSinceMs) s.connectedSinceSeconds = *link.connectedSinceMs / 1000.0;
  s.reconnectsToday = link.reconnectsToday;
  s.failedCommands = link.failedCommands;
  s.rssiDbm = link.rssi;
  s.appliedState = AppliedWatch::instance().stateName();
  // The full list goes along with the current name so that the text can write a 0 for each state
  // that does not apply.
  for (Applied a : {Applied::None, Applied::Pending, Applied::Written, Applied::Confirmed,
                    Applied::Mismatch, Applied::Failed, Applied::TimedOut, Applied::NotFollowing}) {
    s.appliedStates.emplace_back(appliedName(a));
  }
  const AlertRules& rules = AlertMonitor::instance().rules();
  for (AlertRule rule : kAlertRules) {
    s.alerts.emplace_back(std::string(alertRuleId(rule)), rules.active(rule));
  }
  return s;
}

}  // namespace polarune::app
