// NativeMethod's part of the automatic cooling control: it sends what the control policy
// (control/control_policy.*) decides, with the lines the program has always logged, and
// empties the sample windows the decision used.
#include <string>
#include <variant>
#include <vector>

#include "common/global.h"
#include "common/log_util.h"
#include "common/native_method.h"
#include "control/control_policy.h"
#include "control/control_signals.h"
#include "protocol/cpu_range.h"

namespace polarune::app {

namespace {

// The mode indexes kLines without a check, so a decision must carry 0, 1 or 2.
void sendModeSwitch(NativeMethod& native, const ModeSwitchDecision& decision) {
  static constexpr const char* kLines[] = {
      "老协议 自动模式 文档模式 0", "老协议 自动模式 娱乐模式 1", "老协议 自动模式 专家模式 2"};
  // The entertainment line has always followed its command; the others precede theirs.
  const bool lineFirst = decision.mode != 1;
  if (lineFirst) LogUtil::print(kLines[decision.mode]);
  native.switchMode(decision.mode);
  if (!lineFirst) LogUtil::print(kLines[decision.mode]);
}

// A decision by bands takes its own wording whatever its kind; otherwise every kind but 2 and 3
// reads as a temperature difference.
const char* targetLineHead(const AutoTargetDecision& decision) {
  if (decision.byBands) return "傻瓜模式->根据cpu温度自动切换温差 ";
  switch (decision.kind) {
    case 2:
      return "自动模式->根据cpu温度自动切换温度 ";
    case 3:
      return "自动模式->根据cpu温度自动切换功率 ";
    default:
      return "自动模式->根据cpu温度自动切换温差 ";
  }
}

// cpuAverage does not reach the cooler: it only travels with the signal that sendBleCmdByAutoMode
// publishes.
void sendTarget(NativeMethod& native, const AutoTargetDecision& d, double cpuAverage) {
  // The command repeats every few seconds, mostly unchanged: only changes are printed.
  LogUtil::printFolded(NativeMethod::kAutoControlLog, targetLineHead(d) + std::to_string(d.target) +
                                                          " water " + std::to_string(d.water) +
                                                          " fan " + std::to_string(d.fan));
  native.sendBleCmdByAutoMode(d.target, d.water, d.fan, d.kind, cpuAverage);
}

}  // namespace

// 45 degrees selects column 3, and NaN selects column 9. A row too short for its column gives 0
// instead of being read past its end.
int NativeMethod::calcCpuRangeValue(double t, const std::vector<int>& row) {
  const auto column = static_cast<std::size_t>(protocol::cpuRangeColumn(t));
  return column < row.size() ? row[column] : 0;
}

int NativeMethod::calcWaterAndFanOfCpuRangeValue(double t, const std::vector<int>& row) {
  return calcCpuRangeValue(t, row);
}

// With no average available, no mode is chosen and nothing is sent.
void NativeMethod::oldFanAutoSettingFan() {
  if (auto t = recentAverage(Global::instance().tempers)) oldFanSettingFan(*t);
}

// True means the policy chose a mode, not that a command went out: switchMode still sends nothing
// when that mode's difference is negative.
bool NativeMethod::oldFanSettingFan(double t) {
  if (auto decision = oldProtocolMode(Global::instance().config, t)) {
    sendModeSwitch(*this, *decision);
    return true;
  }
  return false;
}

bool NativeMethod::newFanAutoSettingFan(double t) {
  std::string whyNone;
  if (auto decision = newProtocolTarget(Global::instance().config, t, &Const::value, &whyNone)) {
    sendTarget(*this, *decision, t);
    return true;
  }
  // The policy may decline without giving a reason; then no line is logged.
  if (!whyNone.empty()) LogUtil::v(whyNone);
  return false;
}

// Acts at once on the current cpuTemp instead of an average over the sample window. The result
// differs by protocol: the old one reports true even if no mode was chosen, the new one only if a
// target was sent.
bool NativeMethod::switchToAutomatic() {
  Global& global = Global::instance();
  if (global.fan.version < 1) {
    global.fan.lastMode = kOldAutomaticMode;
    oldFanSettingFan(global.fan.cpuTemp);
    return true;
  }
  global.fan.lastMode = kNewAutomaticMode;
  return newFanAutoSettingFan(global.fan.cpuTemp);
}

void NativeMethod::autoControlStep() {
  Global& global = Global::instance();
  const ControlDecision decision =
      decideAutoControl({global.config, global.fan, global.tempers, global.newModeSecondTempers});
  // Must be taken before the windows are emptied below, or it would be 0 for every command.
  const double newAverage = recentAverage(global.newModeSecondTempers).value_or(0);
  if (decision.emptyNewWindow || decision.emptyOldWindow) {
    ControlSignals::instance().autoSkipped.publish(AutoSkipped{decision.whyNone});
  }
  // Emptying comes before the return for a missing command, so samples the policy has finished
  // with are dropped even when nothing is sent.
  if (decision.emptyOldWindow) global.tempers.clear();
  if (decision.emptyNewWindow) global.newModeSecondTempers.clear();
  if (!decision.whyNone.empty()) LogUtil::v(decision.whyNone);
  if (!decision.command) return;
  if (const auto* mode = std::get_if<ModeSwitchDecision>(&*decision.command)) {
    sendModeSwitch(*this, *mode);
  } else {
    // std::get throws if the command holds another type, so a new kind of decision needs its own
    // branch here.
    sendTarget(*this, std::get<AutoTargetDecision>(*decision.command), newAverage);
  }
}

}  // namespace polarune::app
