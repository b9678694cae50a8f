/*
 * Puts the running program on the session D-Bus, where it answers property reads and method calls
 * and announces changes. Control signals feed two flags and the last CPU reading, status() joins
 * these with the live state into one snapshot, and announceChanges compares it with the previous
 * one. Calls that act on the cooler, files or history pass checks first, and a failed check
 * replies with a D-Bus error and ends the call. ScriptingService owns the object and registers its
 * path before the service name, so a client that sees the name finds the object there.
 */
#include "scripting/cooler_interface.h"

#include <QDBusConnectionInterface>
#include <QDBusError>
#include <QDBusMessage>
#include <QDBusMetaType>
#include <QFileInfo>

#include <algorithm>

#include "alerts/alert_monitor.h"
#include "common/global.h"
#include "common/log_util.h"
#include "control/applied_watch.h"
#include "control/control_signals.h"
#include "control/controller.h"
#include "control/sleep_hand_over.h"
#include "history/history_service.h"
#include "protocol/frame_parsing.h"
#include "rules/rule_service.h"
#include "scripting/history_since.h"
#include "scripting/metrics_service.h"
#include "scripting/scripting_settings.h"
#include "transfer/settings_files_on_disk.h"
#include "transfer/settings_import.h"

namespace polarune::app {

namespace {

// These are standard D-Bus error names, so a client can tell a missing permission, a bad argument,
// a spent budget and a failed action apart without reading the text.
constexpr const char* kAccessDenied = "org.freedesktop.DBus.Error.AccessDenied";
constexpr const char* kInvalidArgs = "org.freedesktop.DBus.Error.InvalidArgs";
constexpr const char* kLimitsExceeded = "org.freedesktop.DBus.Error.LimitsExceeded";
constexpr const char* kFailed = "org.freedesktop.DBus.Error.Failed";

// The most readings one GetHistory answer carries (a day of raw samples is 86 400).
constexpr uint kMaxHistoryPoints = 100'000;
// A since this far past the program's clock is a mistake, not clock skew.
constexpr qint64 kFutureSlackMs = 60'000;

bool isStatusFrame(int kind) {
  return kind == protocol::kOldStatusFrame || kind == protocol::kNewStatusFrame;
}

}  // namespace

// On the bus a reading is the structure (xd), a 64-bit integer and then a double. The reading
// operator below must take the members in the same order.
QDBusArgument& operator<<(QDBusArgument& arg, const HistoryPoint& p) {
  arg.beginStructure();
  arg << p.timeMs << p.value;
  arg.endStructure();
  return arg;
}

const QDBusArgument& operator>>(const QDBusArgument& arg, HistoryPoint& p) {
  arg.beginStructure();
  arg >> p.timeMs >> p.value;
  arg.endStructure();
  return arg;
}

CoolerInterface::CoolerInterface(QDBusConnection bus, QObject* parent)
    : QObject(parent), bus_(std::move(bus)) {
  // Done ahead of the object's export, because Qt D-Bus can put a custom type into a reply only
  // once its streaming operators are registered.
  qDBusRegisterMetaType<HistoryPoint>();
  qDBusRegisterMetaType<HistoryPoints>();
  qDBusRegisterMetaType<QList<QVariantMap>>();
  ControlSignals& control = ControlSignals::instance();
  subscriptions_.push_back(control.tick.listen([this](const LoopTick& t) {
    haveCpu_ = true;
    cpu_ = t.cpuTemperature;
    // A connected cooler's status frames carry the announcements; without one the CPU
    // reading is announced on its own tick.
    if (Global::instance().blueConnectName.empty()) announceChanges();
  }));
  subscriptions_.push_back(control.frameRead.listen([this](const FrameRead& f) {
    if (!isStatusFrame(f.kind)) return;
    // Set before announcing, so the first status frame after a link change already brings its
    // readings into the snapshot.
    statusSinceLink_ = true;
    announceChanges();
  }));
  subscriptions_.push_back(control.link.listen([this](const LinkChanged&) {
    // Fan may still hold values from the earlier link. Clearing the flag keeps them out of the
    // snapshot until a status frame arrives on the new one.
    statusSinceLink_ = false;
    announceChanges();
  }));
  subscriptions_.push_back(
      AlertMonitor::instance().changed.listen([this](int) { announceChanges(); }));
  subscriptions_.push_back(
      control.sleep.listen([this](const SleepChanged&) { announceChanges(); }));
  subscriptions_.push_back(
      rules::RuleService::instance().changed.listen([this](int) { announceChanges(); }));
  // Takes the starting snapshot without sending it, so the first signal holds only what changes
  // from here on.
  announced_ = status().properties();
}

CoolerInterface::~CoolerInterface() = default;

// Builds a new snapshot on each call, and the property getters other than the API version go
// through it. A value that is not known keeps the default from CoolerStatus, as the plate
// temperatures do between linking and the first status frame.
CoolerStatus CoolerInterface::status() const {
  const ControlState state = Controller::instance().state();
  const Fan& fan = Global::instance().fan;
  CoolerStatus s;
  s.connected = !state.connectedName.empty();
  s.coolerName = QString::fromStdString(state.connectedName);
  if (haveCpu_) s.cpuTemperature = cpu_;
  if (s.connected && statusSinceLink_) {
    // The water and ambient readings may be absent and then keep their defaults; the plates and
    // powers are plain values and are copied as they stand.
    if (fan.hotTemp) s.waterTemperature = *fan.hotTemp;
    if (fan.envTemp) s.ambientTemperature = *fan.envTemp;
    s.leftPlateTemperature = fan.letftPanelTemp;
    s.rightPlateTemperature = fan.rightPanelTemp;
    s.pumpPower = fan.waterPower;
    s.fanPower = fan.fanPower;
    s.mode = scriptModeName(state.modeKey);
  }
  s.appliedState = QString::fromStdString(AppliedWatch::instance().stateName());
  s.sleepState = sleepPhaseName(SleepHandOver::instance().phase());
  for (const std::string& id : AlertMonitor::instance().activeIds()) {
    s.alerts << QString::fromStdString(id);
  }
  const rules::RuleService& rules = rules::RuleService::instance();
  s.activeRule = QString::fromStdString(rules.activeRuleName());
  s.decision = QString::fromStdString(rules.decisionLine());
  return s;
}

void CoolerInterface::announceChanges() {
  const QVariantMap now = status().properties();
  // If only the pump power has moved, say from 40 to 50, the signal carries that one property.
  const QStringList names = changedProperties(announced_, now);
  announced_ = now;
  if (names.isEmpty()) return;
  QVariantMap changed;
  for (const QString& n : names) changed.insert(n, now.value(n));
  // Qt does not send this signal for exported properties by itself, so it is built by hand.
  QDBusMessage signal = QDBusMessage::createSignal(
      kScriptingPath, "org.freedesktop.DBus.Properties", "PropertiesChanged");
  // The three arguments are the interface, the changed values and the names of properties changed
  // without a value. The last list is empty because each change here carries its value.
  signal << QString(kScriptingInterface) << changed << QStringList();
  bus_.send(signal);
}

// Answers the D-Bus call being handled, so it works only inside such a call. The method must
// return afterwards; Qt ignores its return value once an error has been sent.
void CoolerInterface::refuse(const QString& name, const QString& text) {
  sendErrorReply(name, text);
}

// Permission is tested before the budget, so a call refused for lack of it takes nothing from
// commands_. SwitchMode, Connect, Disconnect and ImportSettings all draw on that one budget.
bool CoolerInterface::mayChangeCooler() {
  if (!scriptControlAllowed()) {
    refuse(kAccessDenied,
           "scripts may not control the cooler; turn on \"Allow scripts to control the "
           "cooler\" in polarune's advanced settings");
    return false;
  }
  if (!commands_.take()) {
    refuse(kLimitsExceeded, "too many commands; try again in a second");
    return false;
  }
  return true;
}

// GetHistory, ExportCsv and ExportSettings share this budget. They need no control permission,
// since they leave the cooler as it is.
bool CoolerInterface::mayRead() {
  if (reads_.take()) return true;
  refuse(kLimitsExceeded, "too many history reads; try again in a second");
  return false;
}

void CoolerInterface::SwitchMode(const QString& mode) {
  // A negative number marks an unknown name. Testing it first means a misspelt mode uses up no
  // command.
  const int number = modeNumberOfScriptName(mode);
  if (number < 0) {
    refuse(kInvalidArgs,
           "unknown mode \"" + mode + "\"; use document, entertainment, expert or auto");
    return;
  }
  if (!mayChangeCooler()) return;
  LogUtil::info("scripting: switch mode " + mode.toStdString());
  const std::string refused = Controller::instance().switchMode(number);
  // An empty string means the Controller took the command; any other text is the reason it did
  // not, and goes to both the log and the caller.
  if (!refused.empty()) {
    LogUtil::info("scripting: switch mode " + mode.toStdString() + " not sent: " + refused);
    refuse(kFailed, QString::fromStdString(refused));
  }
}

void CoolerInterface::Connect(const QString& name) {
  if (!mayChangeCooler()) return;
  LogUtil::info("scripting: connect " + name.toStdString());
  // A reply without an error means the request was taken, not that the link is up. The Connected
  // property shows that later.
  const std::string refused = Controller::instance().connect(name.toStdString());
  if (!refused.empty()) {
    LogUtil::info("scripting: connect " + name.toStdString() + " not sent: " + refused);
    refuse(kFailed, QString::fromStdString(refused));
  }
}

void CoolerInterface::Disconnect() {
  if (!mayChangeCooler()) return;
  LogUtil::info("scripting: disconnect");
  Controller::instance().disconnect();
}

// Also guards against a null store: GetHistory and ExportCsv go on to the history only after this
// returns true.
bool CoolerInterface::validSince(qint64 sinceMs) {
  auto* store = history::HistoryService::instance().store();
  if (!store) {
    refuse(kFailed, "history is off (polarune's monitor settings)");
    return false;
  }
  // With the store's clock at 1,000,000, a since of 1,060,000 still passes and 1,060,001 is
  // refused.
  if (sinceMs < 0 || sinceMs > store->now() + kFutureSlackMs) {
    refuse(kInvalidArgs,
           QString("since %1 is not a time in the past (UTC milliseconds)").arg(sinceMs));
    return false;
  }
  return true;
}

HistoryPoints CoolerInterface::GetHistory(const QString& metric, qint64 sinceMs, uint max) {
  if (!history::metricFromName(metric.toStdString())) {
    refuse(kInvalidArgs, "unknown metric \"" + metric +
                             "\"; use cpu, water, ambient, plate_left, plate_right, pump or fan");
    return {};
  }
  // The test stops at the first failure, so only one error reply is sent and a bad since costs no
  // read.
  if (!validSince(sinceMs) || !mayRead()) return {};
  // A max of 0 asks for the full allowance, 500 stays 500, and 200,000 is cut to 100,000.
  const uint limit = max == 0 ? kMaxHistoryPoints : std::min(max, kMaxHistoryPoints);
  HistoryPoints points;
  for (const auto& [t, v] :
       history::HistoryService::instance().since(metric.toStdString(), sinceMs, limit)) {
    points.push_back({t, v});
  }
  return points;
}

void CoolerInterface::ExportCsv(qint64 sinceMs, const QString& path) {
  // A relative path would be resolved against this program's working directory, not the script's.
  // The two settings methods below keep the same rule.
  if (path.isEmpty() || QFileInfo(path).isRelative()) {
    refuse(kInvalidArgs, "the export path must be absolute: \"" + path + "\"");
    return;
  }
  if (!validSince(sinceMs) || !mayRead()) return;
  std::string error;
  if (!history::exportCsvSince(*history::HistoryService::instance().store(), sinceMs,
                               path.toStdString(), &error)) {
    refuse(kFailed, QString::fromStdString(error));
  }
}

QString CoolerInterface::GetMetrics() {
  // Metrics have a budget of their own, so frequent scrapes do not use up the history reads.
  if (!metrics_.take()) {
    refuse(kLimitsExceeded, "too many metrics reads; try again in a second");
    return {};
  }
  return QString::fromStdString(MetricsService::instance().text());
}

QList<QVariantMap> CoolerInterface::ListRules() {
  using namespace rules;
  const RuleService& service = RuleService::instance();
  const std::vector<Rule>& list = service.settings().rules;
  const std::vector<RuleStatus>& statuses = service.statuses();
  // Indexed by the numeric value of a rule's state, so the order here must match that enum.
  static constexpr const char* kStates[] = {"off",      "broken",   "not holding", "holds",
                                            "settling", "in force", "overridden"};
  QList<QVariantMap> out;
  for (std::size_t i = 0; i < list.size(); ++i) {
    const Rule& r = list[i];
    const CoolerMode* mode = modeByNumber(r.mode);
    // Covers a rule that has no status entry, as the status list may be shorter than the rule
    // list. Broken wins over enabled or off; the next line replaces this guess when a status
    // exists.
    QString state = r.broken() ? "broken" : (r.enabled ? "not holding" : "off");
    if (i < statuses.size()) state = kStates[static_cast<int>(statuses[i].state)];
    // A broken rule is listed as not enabled and with an empty mode, whatever it stores. A mode
    // number that matches no mode also gives an empty name.
    out.push_back({{"name", QString::fromStdString(r.name)},
                   {"enabled", r.enabled && !r.broken()},
                   {"condition", QString::fromStdString(conditionText(r))},
                   {"mode", r.broken() || !mode ? QString() : QString(mode->name)},
                   {"state", state},
                   {"status", QString::fromStdString(service.statusText(i))},
                   {"inForce", static_cast<int>(i) == service.inForce()}});
  }
  return out;
}

void CoolerInterface::ExportSettings(const QString& path) {
  if (path.isEmpty() || QFileInfo(path).isRelative()) {
    refuse(kInvalidArgs, "the export path must be absolute: \"" + path + "\"");
    return;
  }
  if (!mayRead()) return;
  std::string error;
  if (!exportSettingsFile(path.toStdString(), error))
    refuse(kFailed, QString::fromStdString(error));
}

QStringList CoolerInterface::ImportSettings(const QString& path, bool skipUnknown) {
  if (path.isEmpty() || QFileInfo(path).isRelative()) {
    refuse(kInvalidArgs, "the import path must be absolute: \"" + path + "\"");
    return {};
  }
  // Imported settings can change how the cooler runs, so an import needs the same permission as a
  // command.
  if (!mayChangeCooler()) return {};
  const SettingsFileRead read = readSettingsFileAt(path.toStdString());
  if (!read.import) {
    refuse(kInvalidArgs, QString::fromStdString(read.error));
    return {};
  }
  // This refusal comes before anything is applied, so the settings stay as they were and the
  // script can call again with skipUnknown.
  if (!read.import->unknownFields.empty() && !skipUnknown) {
    QStringList names;
    for (const auto& f : read.import->unknownFields) names << QString::fromStdString(f);
    refuse(kInvalidArgs, "fields of a newer version, skipped only when asked: " + names.join(", "));
    return {};
  }
  std::string error;
  if (!applySettingsImport(*read.import, error)) {
    refuse(kFailed, QString::fromStdString(error));
    return {};
  }
  LogUtil::info("scripting: imported settings from " + path.toStdString());
  QStringList changes;
  for (const SettingsChange& c : read.import->changes) {
    // A field without an earlier value shows a dash, so setting it to 70 reads "field: - -> 70".
    changes << QString::fromStdString(c.field + ": " + (c.before.empty() ? "-" : c.before) +
                                      " -> " + c.after);
  }
  return changes;
}

ScriptingService& ScriptingService::instance() {
  static ScriptingService* service = new ScriptingService();  // lives until the process ends
  return *service;
}

void ScriptingService::start() {
  if (interface_) return;
  QDBusConnection bus = QDBusConnection::sessionBus();
  if (!bus.isConnected()) {
    LogUtil::info("scripting: no session bus, the D-Bus interface is off");
    return;
  }
  auto* object = new CoolerInterface(bus);
  // The name is requested only if the object was registered, and either failure ends in the same
  // clean-up.
  if (!bus.registerObject(kScriptingPath, object,
                          QDBusConnection::ExportAllProperties | QDBusConnection::ExportAllSlots) ||
      !bus.registerService(kScriptingService)) {
    LogUtil::info("scripting: the D-Bus name " + std::string(kScriptingService) +
                  " is taken (another polarune runs), the D-Bus interface is off");
    // The object has no parent to delete it, so it is taken off the bus and then deleted here.
    bus.unregisterObject(kScriptingPath);
    delete object;
    return;
  }
  // Set only after both registrations succeed, so a non-null pointer means the interface is on the
  // bus; stop() relies on this.
  interface_ = object;
}

void ScriptingService::stop() {
  if (!interface_) return;
  QDBusConnection bus = QDBusConnection::sessionBus();
  // Undoes start() in reverse: the name goes first so that new clients stop finding the service,
  // then the path, and the object last.
  bus.unregisterService(kScriptingService);
  bus.unregisterObject(kScriptingPath);
  delete interface_;
  // Clearing the pointer lets start() build a new object and keeps interface() from returning the
  // deleted one.
  interface_ = nullptr;
}

}  // namespace polarune::app
