/*
 * Builds the translated texts for alerts from a rule and its AlertChange. alertSummary() asks the
 * rules for the current change of each active alert and joins title and body into lines, with
 * numbers formatted by alertNumber().
 */
#include "alerts/alert_texts.h"

#include <cmath>

#include <QStringList>

#include "common/my_localizations.h"

namespace polarune::app {

QString alertNumber(double v) {
  // Rounding comes first so the whole-number test sees the shown value: 89.96 becomes 90 and
  // prints "90", while 45.52 prints "45.5".
  const double tenths = std::round(v * 10) / 10;
  return QString::number(tenths, 'f', tenths == std::round(tenths) ? 0 : 1);
}

QString alertTitle(AlertRule rule) {
  switch (rule) {
    case AlertRule::LinkLost:
      return app::tr("冷却器连接中断");
    case AlertRule::CpuHot:
      return app::tr("CPU温度过高");
    case AlertRule::WaterHot:
      return app::tr("水温过高");
    case AlertRule::Condensation:
      return app::tr("冷凝风险");
    case AlertRule::NotFollowing:
      return app::tr("冷却器未执行命令");
  }
  return {};
}

QString alertBody(const AlertChange& c) {
  const QString threshold = alertNumber(c.threshold);
  const QString value = alertNumber(c.value);
  // An active alert is updated with each reading; while it recovers the reading is already
  // back inside the threshold (the alert clears once it has stayed there), and says so.
  const bool over = c.value > c.threshold;
  switch (c.rule) {
    case AlertRule::LinkLost:
      // Names the threshold, not the elapsed seconds, so the text stays the same while the outage
      // grows longer.
      return app::tr("超过%1秒没有收到冷却器的状态").arg(threshold);
    case AlertRule::CpuHot:
      // Both wordings take the value as %1 and the threshold as %2; a translation must keep both
      // markers.
      return (over ? app::tr("CPU温度%1℃，高于%2℃") : app::tr("CPU温度%1℃，已不高于%2℃"))
          .arg(value, threshold);
    case AlertRule::WaterHot:
      return (over ? app::tr("水温%1℃，高于%2℃") : app::tr("水温%1℃，已不高于%2℃"))
          .arg(value, threshold);
    case AlertRule::Condensation:
      return (over ? app::tr("冷凌板比环境低%1℃，超过%2℃")
                   : app::tr("冷凌板比环境低%1℃，已不超过%2℃"))
          .arg(value, threshold);
    case AlertRule::NotFollowing:
      return app::tr("冷却器的功率或模式与命令不符已超过%1秒").arg(threshold);
  }
  return {};
}

QString alertRecoveredBody() { return app::tr("已恢复正常"); }

QString alertSummary(const AlertRules& rules) {
  QStringList lines;
  for (AlertRule rule : rules.activeRules()) {
    lines << alertTitle(rule) + ": " + alertBody(rules.current(rule));
  }
  return lines.join('\n');
}

}  // namespace polarune::app
