// The automatic cooling control: from the CPU temperature samples to commands. Old-protocol
// coolers are switched between their three modes by temperature band; new-protocol coolers
// get a target and pump and fan powers looked up in the curve tables. No state of its own:
// every run reads the settings, tables and status afresh.
#include <algorithm>
#include <numeric>
#include <optional>
#include <string>
#include <vector>

#include "common/const.h"
#include "common/global.h"
#include "common/log_util.h"
#include "common/native_method.h"
#include "protocol/cpu_range.h"

namespace polarune::app {

namespace {

constexpr std::size_t kAveragedSamples = 5;
constexpr std::size_t kOldProtocolWindow = 60;  // 90 s at one sample per 1.5 s tick
constexpr std::size_t kNewProtocolWindow = 5;   // 7.5 s

// Mean of the five most recent samples (fewer when the list is shorter).
std::optional<double> recentAverage(const std::vector<double>& samples) {
  const std::size_t n = std::min(samples.size(), kAveragedSamples);
  if (n == 0) return std::nullopt;
  return std::accumulate(samples.end() - static_cast<std::ptrdiff_t>(n), samples.end(), 0.0) /
         static_cast<double>(n);
}

// The looked-up value of `t` in one scheme row of a table; none for a scheme outside the
// table (a hand-edited settings text), so that no command is built from it.
std::optional<int> lookup(CurveTable table, int scheme, double t) {
  return Const::value(table, scheme, protocol::cpuRangeColumn(t));
}

std::string autoLine(const char* head, int target, int water, int fan) {
  return head + std::to_string(target) + " water " + std::to_string(water) + " fan " +
         std::to_string(fan);
}

}  // namespace

int NativeMethod::calcCpuRangeValue(double t, const std::vector<int>& row) {
  const auto column = static_cast<std::size_t>(protocol::cpuRangeColumn(t));
  return column < row.size() ? row[column] : 0;
}

int NativeMethod::calcWaterAndFanOfCpuRangeValue(double t, const std::vector<int>& row) {
  return calcCpuRangeValue(t, row);
}

void NativeMethod::oldFanAutoSettingFan() {
  if (auto t = recentAverage(Global::instance().tempers)) oldFanSettingFan(*t);
}

void NativeMethod::oldFanSettingFan(double t) {
  const Config& config = Global::instance().config;
  if (t > config.startExpert()) {
    LogUtil::print("老协议 自动模式 专家模式 2");
    switchMode(2);
  } else if (t > config.startEntertainment() && t < config.endEntertainment()) {
    switchMode(1);
    LogUtil::print("老协议 自动模式 娱乐模式 1");
  } else if (t > config.startDoc() && t < config.endDoc()) {
    LogUtil::print("老协议 自动模式 文档模式 0");
    switchMode(0);
  }
}

void NativeMethod::newFanAutoSettingFan(double t) {
  const Config& config = Global::instance().config;
  const auto water = lookup(CurveTable::tempDiffModeWaterPower, config.waterScheme, t);
  const auto fan = lookup(CurveTable::tempDiffModeFanPower, config.fanScheme, t);
  if (!water || !fan) {
    LogUtil::v("automatic control: no pump or fan scheme " + std::to_string(config.waterScheme) +
               "/" + std::to_string(config.fanScheme));
    return;
  }
  std::optional<int> target;
  int kind = 0;
  const char* head = nullptr;
  switch (config.modeIndex) {
    case -1:
      // Simple band control; a later band wins.
      target = t > config.startExpert() ? config.expertModeDifference : 0;
      if (t > config.startEntertainment() && t < config.endEntertainment()) {
        target = config.entertainmentModeDifference;
      }
      if (t > config.startDoc() && t < config.endDoc()) target = config.docModeDifference;
      head = "傻瓜模式->根据cpu温度自动切换温差 ";
      kind = 1;
      break;
    case 0:
      target = lookup(CurveTable::tempDiffModeTempers, config.schemeIndex, t);
      head = "自动模式->根据cpu温度自动切换温差 ";
      kind = 1;
      break;
    case 1:
      target = lookup(CurveTable::tempModeTempers, config.schemeIndex, t);
      head = "自动模式->根据cpu温度自动切换温度 ";
      kind = 2;
      break;
    case 2:
      target = lookup(CurveTable::powerModeTempers, config.schemeIndex, t);
      head = "自动模式->根据cpu温度自动切换功率 ";
      kind = 3;
      break;
    default:
      return;
  }
  if (!target) {
    LogUtil::v("automatic control: no target scheme " + std::to_string(config.schemeIndex));
    return;
  }
  LogUtil::print(autoLine(head, *target, *water, *fan));
  sendBleCmdByAutoMode(*target, *water, *fan, kind);
}

void NativeMethod::autoControlStep() {
  Global& global = Global::instance();
  if (global.tempers.size() >= kOldProtocolWindow) {
    if (global.fan.lastMode == 3 && global.fan.version == 0) oldFanAutoSettingFan();
    global.tempers.clear();
  }
  if (global.newModeSecondTempers.size() >= kNewProtocolWindow) {
    if (global.fan.lastMode == 4 && global.fan.version > 0) {
      if (auto t = recentAverage(global.newModeSecondTempers)) newFanAutoSettingFan(*t);
    }
    global.newModeSecondTempers.clear();
  }
}

}  // namespace polarune::app
