#pragma once
// What the scripting interface reports of the cooler, read from the running control at one
// moment. Readings the program does not have (no cooler, or no status frame since the link
// came up; no CPU reading yet) are NaN, powers -1.
#include <QString>
#include <QStringList>
#include <QVariantMap>
#include <QtNumeric>

#include <string>

namespace polarune::app {

struct CoolerStatus {
  bool connected = false;
  QString coolerName;
  double cpuTemperature = qQNaN();
  double waterTemperature = qQNaN();
  double ambientTemperature = qQNaN();
  double leftPlateTemperature = qQNaN();
  double rightPlateTemperature = qQNaN();
  int pumpPower = -1;
  int fanPower = -1;
  QString mode;  // "document", "entertainment", "expert", "auto" or ""
  QString appliedState;
  QStringList alerts;
  // "awake", "handing-over" (before sleep), "asleep" or "reconnecting" (after wake).
  QString sleepState = "awake";
  QString activeRule;  // the name of the rule in force, "" when none
  QString decision;    // what drives the cooler now, one line in the user's language

  // Property name -> value, as the interface exports them.
  QVariantMap properties() const;
};

// The stable name of the mode the control shows under translation key `modeKey`.
QString scriptModeName(const std::string& modeKey);
// The mode number the screens switch to (0..2, 3 = automatic), or -1 for an unknown name.
int modeNumberOfScriptName(const QString& name);

// Names of the properties whose values differ (NaN equals NaN).
QStringList changedProperties(const QVariantMap& before, const QVariantMap& after);

}  // namespace polarune::app
