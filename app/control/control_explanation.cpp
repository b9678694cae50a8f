/*
 * Picks one status sentence by testing conditions in order of precedence: no link, no status yet,
 * not in automatic mode, a faulty setting, still collecting samples, and finally the last command
 * sent. The first match returns, so later branches rely on the earlier ones having been ruled out.
 */
#include "control/control_explanation.h"

#include <cmath>

#include "common/my_localizations.h"
#include "common/util.h"
#include "control/control_loop.h"
#include "control/control_policy.h"

namespace polarune::app {

namespace {

QString oneDecimal(double v) { return QString::number(std::round(v * 10) / 10, 'f', 1); }

}  // namespace

std::string explainControl(const ControlExplanationInputs& in) {
  if (!in.connected) return trStd("未连接冷却器，不发送命令");
  if (in.fan.mode == -1) return trStd("等待冷却器的状态");
  const bool old = in.fan.version == 0;
  const int automatic = old ? kOldAutomaticMode : kNewAutomaticMode;
  if (in.fan.lastMode != automatic) {
    return app::tr("不是自动模式（%1），不发送自动命令")
        .arg(app::tr(Util::getModeName(in.fan)))
        .toStdString();
  }
  const std::size_t window = old ? kOldProtocolWindow : kNewProtocolWindow;
  // The subtraction is unsigned, so a window already full or over-full has to give 0 here instead
  // of wrapping around.
  const std::size_t missing = window > in.samplesInWindow ? window - in.samplesInWindow : 0;
  const auto tickMs = static_cast<long long>(ControlLoop::kTickPeriod.count());
  // Rounds up to whole seconds: one missing sample is 1500 ms, and (1500 + 999) / 1000 gives 2.
  const long long nextSeconds = (static_cast<long long>(missing) * tickMs + 999) / 1000;
  if (!in.settingFault.empty()) {
    return app::tr("设置有误，未发送命令：%1")
        .arg(QString::fromStdString(in.settingFault))
        .toStdString();
  }
  // Old-protocol coolers get the sample count even when a last command is present.
  if (!in.last || old) {
    return app::tr("收集样本 %1/%2，%3 秒后决定")
        .arg(in.samplesInWindow)
        .arg(window)
        .arg(nextSeconds)
        .toStdString();
  }
  const LastAutoCommand& c = *in.last;
  QString target;
  switch (c.kind) {
    case 2:
      target = app::tr("温度 %1 °C").arg(c.target);
      break;
    case 3:
      target = app::tr("功率 %1").arg(c.target);
      break;
    default:
      target = app::tr("温差 %1").arg(c.target);
      break;
  }
  return app::tr("CPU 平均 %1 °C → %2，水泵 %3 %，风扇 %4 %，%5 秒后更新")
      .arg(oneDecimal(c.cpuAverage), target)
      .arg(c.water)
      .arg(c.fan)
      .arg(nextSeconds)
      .toStdString();
}

}  // namespace polarune::app
