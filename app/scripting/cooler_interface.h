#pragma once
// The session D-Bus interface io.github.polarune.Polarune.Cooler1 of the running program, for
// panels, exporters and launchers. It reads the control's state and history and reaches the
// cooler only through the Controller, like the screens, so nothing else touches the link.
//
// Everything runs on the UI thread: every method answers at once (no call waits on the
// cooler), and the ones that send commands or read the database are rate-limited, so a
// client that floods calls or vanishes mid-call cannot stall the window or the control.
#include <QDBusArgument>
#include <QDBusConnection>
#include <QDBusContext>
#include <QList>
#include <QObject>
#include <QStringList>
#include <QVariantMap>

#include <functional>
#include <string>
#include <vector>

#include "common/subscription.h"
#include "scripting/cooler_status.h"
#include "scripting/rate_limit.h"

namespace polarune::app {

// One reading of GetHistory: UTC milliseconds, value.
struct HistoryPoint {
  qint64 timeMs = 0;
  double value = 0;
};
using HistoryPoints = QList<HistoryPoint>;

QDBusArgument& operator<<(QDBusArgument& arg, const HistoryPoint& p);
const QDBusArgument& operator>>(const QDBusArgument& arg, HistoryPoint& p);

inline constexpr const char* kScriptingService = "io.github.polarune.Polarune";
inline constexpr const char* kScriptingPath = "/io/github/polarune/Polarune/Cooler1";
inline constexpr const char* kScriptingInterface = "io.github.polarune.Polarune.Cooler1";
inline constexpr uint kScriptingApiVersion = 1;

class CoolerInterface : public QObject, protected QDBusContext {
  Q_OBJECT
  Q_CLASSINFO("D-Bus Interface", "io.github.polarune.Polarune.Cooler1")
  Q_PROPERTY(uint APIVersion READ apiVersion)
  Q_PROPERTY(bool Connected READ connected)
  Q_PROPERTY(QString CoolerName READ coolerName)
  Q_PROPERTY(double CpuTemperature READ cpuTemperature)
  Q_PROPERTY(double WaterTemperature READ waterTemperature)
  Q_PROPERTY(double AmbientTemperature READ ambientTemperature)
  Q_PROPERTY(double LeftPlateTemperature READ leftPlateTemperature)
  Q_PROPERTY(double RightPlateTemperature READ rightPlateTemperature)
  Q_PROPERTY(int PumpPower READ pumpPower)
  Q_PROPERTY(int FanPower READ fanPower)
  Q_PROPERTY(QString Mode READ mode)
  Q_PROPERTY(QString AppliedState READ appliedState)
  Q_PROPERTY(QStringList Alerts READ alerts)
  Q_PROPERTY(QString SleepState READ sleepState)
  Q_PROPERTY(QString ActiveRule READ activeRule)
  Q_PROPERTY(QString Decision READ decision)

 public:
  explicit CoolerInterface(QDBusConnection bus, QObject* parent = nullptr);
  ~CoolerInterface() override;

  uint apiVersion() const { return kScriptingApiVersion; }
  bool connected() const { return status().connected; }
  QString coolerName() const { return status().coolerName; }
  double cpuTemperature() const { return status().cpuTemperature; }
  double waterTemperature() const { return status().waterTemperature; }
  double ambientTemperature() const { return status().ambientTemperature; }
  double leftPlateTemperature() const { return status().leftPlateTemperature; }
  double rightPlateTemperature() const { return status().rightPlateTemperature; }
  int pumpPower() const { return status().pumpPower; }
  int fanPower() const { return status().fanPower; }
  QString mode() const { return status().mode; }
  QString appliedState() const { return status().appliedState; }
  QStringList alerts() const { return status().alerts; }
  QString sleepState() const { return status().sleepState; }
  QString activeRule() const { return status().activeRule; }
  QString decision() const { return status().decision; }

  CoolerStatus status() const;
  // Sends PropertiesChanged with what differs from the last announcement (nothing when
  // nothing does).
  void announceChanges();

 public slots:
  void SwitchMode(const QString& mode);
  void Connect(const QString& name);
  void Disconnect();
  HistoryPoints GetHistory(const QString& metric, qint64 sinceMs, uint max);
  void ExportCsv(qint64 sinceMs, const QString& path);
  // The state in the Prometheus text format (MetricsService), for `polarune-ctl metrics`.
  QString GetMetrics();
  // The rules in order: name, enabled, condition (text), mode, state (in force, holds,
  // settling, overridden, not holding, off, broken), status (the page's line) and in force.
  QList<QVariantMap> ListRules();
  // The whole setup to a settings file, and back (only while scripts may control; unknown
  // fields of a newer version are skipped only with skipUnknown). Import answers the changes
  // it made, one "field: before -> after" each.
  void ExportSettings(const QString& path);
  QStringList ImportSettings(const QString& path, bool skipUnknown);

 private:
  // False (with the error reply sent) when changing the cooler is not allowed or the budget
  // of this second is spent.
  bool mayChangeCooler();
  bool mayRead();
  bool validSince(qint64 sinceMs);
  void refuse(const QString& name, const QString& text);

  QDBusConnection bus_;
  bool statusSinceLink_ = false;
  bool haveCpu_ = false;
  double cpu_ = 0;
  QVariantMap announced_;
  RateLimit commands_{5};
  // A history read of the whole month is some tens of thousands of rows on the UI thread.
  RateLimit reads_{10};
  // A scrape a second is plenty; this keeps a flood of them off the UI thread.
  RateLimit metrics_{20};
  std::vector<Subscription> subscriptions_;
};

// Exports the interface on the session bus for the life of the process; without a session
// bus (or when the name is taken) one line says so and the program runs on without it.
class ScriptingService {
 public:
  static ScriptingService& instance();
  void start();
  void stop();
  CoolerInterface* interface() { return interface_; }

 private:
  ScriptingService() = default;
  CoolerInterface* interface_ = nullptr;
};

}  // namespace polarune::app

Q_DECLARE_METATYPE(polarune::app::HistoryPoint)
