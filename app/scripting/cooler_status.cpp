/*
 * Turns one reading of the cooler into a map from property name to value, and names the entries
 * that differ between two such maps, so a caller that keeps the previous map can report just the
 * changes. The mode table is read in both directions: from the control's translation key to a
 * stable name, and from that name to the number the screens switch with.
 */
#include "scripting/cooler_status.h"

#include <cmath>
#include <utility>

namespace polarune::app {

namespace {

// Translation key of each mode name, and the number the screens switch with.
struct ModeName {
  const char* key;
  const char* name;
  int number;
};
constexpr ModeName kModes[] = {{"文档模式", "document", 0},
                               {"娱乐模式", "entertainment", 1},
                               {"专家模式", "expert", 2},
                               {"自动模式", "auto", 3}};

// Plain equality makes NaN differ from itself, so a reading that stays unknown would count as
// changed at each comparison. NaN against 21.5 is still a change.
bool sameValue(const QVariant& a, const QVariant& b) {
  if (a.typeId() == QMetaType::Double && b.typeId() == QMetaType::Double) {
    const double x = a.toDouble();
    const double y = b.toDouble();
    return x == y || (std::isnan(x) && std::isnan(y));
  }
  return a == b;
}

}  // namespace

QVariantMap CoolerStatus::properties() const {
  return {{"Connected", connected},
          {"CoolerName", coolerName},
          {"CpuTemperature", cpuTemperature},
          {"WaterTemperature", waterTemperature},
          {"AmbientTemperature", ambientTemperature},
          {"LeftPlateTemperature", leftPlateTemperature},
          {"RightPlateTemperature", rightPlateTemperature},
          {"PumpPower", pumpPower},
          {"FanPower", fanPower},
          {"Mode", mode},
          {"AppliedState", appliedState},
          {"Alerts", alerts},
          {"SleepState", sleepState},
          {"ActiveRule", activeRule},
          {"Decision", decision}};
}

QString scriptModeName(const std::string& modeKey) {
  for (const ModeName& m : kModes) {
    if (modeKey == m.key) return m.name;
  }
  return {};
}

int modeNumberOfScriptName(const QString& name) {
  for (const ModeName& m : kModes) {
    if (name == QLatin1String(m.name)) return m.number;
  }
  return -1;
}

// Walks `after` alone: a name missing from `before` counts as changed, one missing from `after`
// goes unreported.
QStringList changedProperties(const QVariantMap& before, const QVariantMap& after) {
  QStringList names;
  for (auto it = after.cbegin(); it != after.cend(); ++it) {
    if (!before.contains(it.key()) || !sameValue(before.value(it.key()), it.value())) {
      names << it.key();
    }
  }
  return names;
}

}  // namespace polarune::app
