/*
 * Runs the alert rules on live readings and carries their changes to the user. Loop ticks and
 * status frames fill inputs_ and call evaluate(), which adds the connection and cooler state and
 * hands the rules' changes to apply(). From there each change goes to the log, the history, the
 * sound and command, the notification and the status note. A command's result comes back through
 * the runner's `finished` into logCommand(). start() builds the parts and stop() drops them, so
 * code that can run outside that span tests the pointers first.
 */
#include "alerts/alert_monitor.h"

#include <QCoreApplication>

#include <chrono>

#include "alerts/desktop_notifier.h"
#include "common/global.h"
#include "common/log_util.h"
#include "control/control_signals.h"
#include "control/status_notes.h"
#include "history/history_service.h"
#include "protocol/frame_parsing.h"

namespace polarune::app {

namespace {

// For times that are stored or given to a command. The rules' own timing uses now() instead.
std::int64_t wallClockMs() {
  return std::chrono::duration_cast<std::chrono::milliseconds>(
             std::chrono::system_clock::now().time_since_epoch())
      .count();
}

// Old-protocol coolers run automatic control in mode 3, new ones in mode 4.
bool underAutomaticControl(const Fan& fan) {
  return fan.version == 0 ? fan.lastMode == 3 : fan.lastMode == 4;
}

std::size_t indexOf(AlertRule rule) { return static_cast<std::size_t>(rule); }

DesktopNotifier::Note activeNote(const AlertChange& c, const QString& body) {
  return {alertTitle(c.rule), body,
          c.critical ? DesktopNotifier::Urgency::Critical : DesktopNotifier::Urgency::Normal};
}

}  // namespace

AlertMonitor& AlertMonitor::instance() {
  static AlertMonitor monitor;
  return monitor;
}

AlertMonitor::~AlertMonitor() = default;

void AlertMonitor::start(PreferenceStore* store, const AlertMonitorOptions& options) {
  // A second start() begins from nothing, so no reading is listened to twice and no state of the
  // previous run carries over.
  stop();
  store_ = store;
  rules_ = AlertRules(store ? AlertSettings::load(*store) : AlertSettings{});
  commands_ = store ? AlertCommands::load(*store) : AlertCommands{};
  log_ = std::make_unique<AlertLog>(options.logPath);
  sound_ = std::make_unique<AlertSound>(options.soundPlayer);
  runner_ = std::make_unique<AlertCommandRunner>(options.commandLimits);
  subscriptions_.push_back(
      runner_->finished.listen([this](const AlertCommandResult& r) { logCommand(r); }));
  if (options.notify) {
    notifier_ = std::make_unique<DesktopNotifier>();
    notifier_->onOpen = [this] {
      // Looked up when the notification is opened, so the callback may be set after start().
      if (showWindow) showWindow();
    };
  }
  // One slot per rule, indexed by indexOf(). It must be sized before a tick can reach apply(),
  // which indexes it unchecked.
  shownBodies_.assign(kAlertRules.size(), QString());
  ControlSignals& control = ControlSignals::instance();
  subscriptions_.push_back(control.tick.listen([this](const LoopTick& tick) {
    inputs_.cpuTemperature = tick.cpuTemperature;
    evaluate();
  }));
  subscriptions_.push_back(
      control.frameRead.listen([this](const FrameRead& frame) { onFrame(frame.kind); }));
  if (!quitHooked_ && QCoreApplication::instance()) {
    // The notifier's bus connection must go while Qt still runs, not with the static.
    QObject::connect(QCoreApplication::instance(), &QCoreApplication::aboutToQuit,
                     [this] { stop(); });
    // Keeps repeated starts from adding a connection each. Without an application object the flag
    // stays false and a later start() tries again.
    quitHooked_ = true;
  }
  started_ = true;
}

void AlertMonitor::stop() {
  if (started_) StatusNotes::instance().clear(kStatusNoteKey);
  // Goes before the parts below, so that no callback finds them half taken down.
  subscriptions_.clear();
  notifier_.reset();
  // Kills commands still running and reports no result for them, so the log gets no outcome entry
  // for such a run.
  runner_.reset();
  sound_.reset();
  commands_ = AlertCommands();
  log_.reset();
  rules_ = AlertRules();
  inputs_ = AlertInputs();
  paused_ = false;
  countFrom_.reset();
  store_ = nullptr;
  started_ = false;
}

void AlertMonitor::setSettings(const AlertSettings& settings) {
  rules_.setSettings(settings);
  if (store_) settings.save(*store_);
  if (started_) evaluate();
  // evaluate() refreshes the note and publishes only when an alert changed or its words moved, and
  // does nothing while paused. Both are therefore done here regardless.
  showInStatusNotes();
  changed.publish(static_cast<int>(rules_.activeRules().size()));
}

void AlertMonitor::reloadCommands() {
  if (store_) commands_ = AlertCommands::load(*store_);
}

void AlertMonitor::setCommands(const AlertCommands& commands) {
  commands_ = commands;
  if (store_) commands.save(*store_);
}

// Runs the command it is given, which need not be the saved one. It shares the rule's single slot
// with real alerts: if that rule's command still runs, the test is logged as skipped and this
// returns false.
bool AlertMonitor::testCommand(AlertRule rule, const AlertCommand& command) {
  if (!runner_) return false;
  const AlertChange c = rules_.current(rule);
  // A rule that is not active has no alert value to pass on, so the test command gets 0.
  const double value = rules_.active(rule) ? c.value : 0;
  return runner_->run(rule, AlertEvent::Raise, true, command,
                      alertCommandEnvironment(rule, "test", value,
                                              rules_.settings().of(rule).threshold, wallClockMs()));
}

void AlertMonitor::act(const AlertChange& change) {
  const AlertActionPlan plan = planAlertActions(change, rules_.settings(), commands_);
  if (plan.soundEvent && sound_) sound_->play(plan.soundEvent);
  // The empty check matters: the runner would report an empty command as not started, and each
  // change of a rule without a command would add a log entry.
  if (!plan.command.empty() && runner_) {
    runner_->run(change.rule, plan.event, false, plan.command,
                 alertCommandEnvironment(change.rule, change.raised ? "raised" : "recovered",
                                         change.value, change.threshold, wallClockMs()));
  }
}

void AlertMonitor::logCommand(const AlertCommandResult& r) {
  const std::string id(alertRuleId(r.rule));
  std::string line =
      "alert " + id + " command " + r.program + ": " + alertActionOutcomeName(r.outcome);
  if (r.outcome == AlertActionOutcome::Done || r.outcome == AlertActionOutcome::Failed) {
    line += " (exit " + std::to_string(r.exitCode) + ")";
  }
  if (!r.reason.empty()) line += " (" + r.reason + ")";
  if (r.outputCut) line += ", output cut at 4 KiB";
  LogUtil::info(line);
  if (!log_) return;
  // For an action the value field carries the exit code and the threshold is 0. A skipped or
  // unstarted command has exit code 0 as well, so success must be read from the action name.
  AlertLogEntry e{wallClockMs(), r.rule, r.event == AlertEvent::Raise, double(r.exitCode), 0};
  e.action = alertActionOutcomeName(r.outcome);
  // The runner gives a reason when a command was skipped or did not start, and in those cases
  // there is no output to lose.
  e.detail = r.reason.empty() ? r.output : r.reason;
  e.outputCut = r.outputCut;
  e.test = r.test;
  log_->add(e);
}

std::vector<std::string> AlertMonitor::activeIds() const {
  std::vector<std::string> ids;
  for (AlertRule rule : rules_.activeRules()) ids.emplace_back(alertRuleId(rule));
  return ids;
}

void AlertMonitor::onFrame(int kind) {
  const Global& g = Global::instance();
  // Only a status frame that could be read empties the watchdog's count: that is the sign
  // of a live link, and the moment the cooler's values are current.
  if ((kind != protocol::kOldStatusFrame && kind != protocol::kNewStatusFrame) ||
      !g.cmdCount.empty()) {
    return;
  }
  inputs_.lastStatusFrame = now();
  // Stays true until evaluate() sees the connection gone, so each new connection has to deliver a
  // status frame of its own.
  inputs_.statusSinceConnect = true;
  inputs_.autoControl = underAutomaticControl(g.fan);
  evaluate();
}

// Holds back evaluation only. Frames and ticks still update inputs_, and a command already started
// runs on.
void AlertMonitor::pause() { paused_ = true; }

void AlertMonitor::resume() {
  // Without a pause before it, a resume must not move countFrom_, or running waits would start
  // over.
  if (!paused_) return;
  paused_ = false;
  countFrom_ = now();
}

void AlertMonitor::evaluate() {
  if (paused_) return;
  const Global& g = Global::instance();
  inputs_.autoConnect = g.config.autoConnect();
  inputs_.connected = !g.blueConnectName.empty();
  if (!inputs_.connected) inputs_.statusSinceConnect = false;
  // 0 is the rules' "missing".
  inputs_.waterTemperature = g.fan.hotTemp.value_or(0);
  inputs_.ambientTemperature = g.fan.envTemp.value_or(0);
  inputs_.leftPlate = g.fan.letftPanelTemp;
  inputs_.rightPlate = g.fan.rightPanelTemp;
  inputs_.notFollowingSince = notFollowingSince();
  // Example: last frame at 22:00, resume at 07:00. The silence is counted from 07:00, not as nine
  // hours. The lifted frame time stays in inputs_, but notFollowingSince is read afresh on each
  // call, so countFrom_ is kept and applied each time.
  if (countFrom_) {
    // Times from before the last wake count from the wake.
    if (inputs_.lastStatusFrame && *inputs_.lastStatusFrame < *countFrom_) {
      inputs_.lastStatusFrame = countFrom_;
    }
    if (inputs_.notFollowingSince && *inputs_.notFollowingSince < *countFrom_) {
      inputs_.notFollowingSince = countFrom_;
    }
  }
  apply(rules_.evaluate(inputs_, now()));
}

void AlertMonitor::apply(const std::vector<AlertChange>& changes) {
  for (const AlertChange& c : changes) {
    const std::string id(alertRuleId(c.rule));
    LogUtil::info("alert " + id + (c.raised ? " raised: " : " recovered: ") +
                  alertNumber(c.value).toStdString() + " (threshold " +
                  alertNumber(c.threshold).toStdString() + ")");
    // Logged before act(), because a command that is skipped or cannot start reports back during
    // that call. The raise or recovery thus stands ahead of its action's outcome.
    if (log_) log_->add(AlertLogEntry{wallClockMs(), c.rule, c.raised, c.value, c.threshold});
    // Beside the readings, so a chart of the past shows when an alert came and went.
    if (auto* history = history::HistoryService::instance().store()) {
      history->addEvent("alert",
                        id + (c.raised ? " raised" : " recovered") + " (threshold " +
                            alertNumber(c.threshold).toStdString() + ")",
                        c.value);
    }
    act(c);
    const QString key = QString::fromStdString(id);
    QString& shown = shownBodies_[indexOf(c.rule)];
    if (c.raised) {
      // Remembered so that the loop over active alerts below does not send an update for words
      // just shown.
      shown = alertBody(c);
      if (notifier_) {
        notifier_->show(key, activeNote(c, shown));
      }
    } else {
      shown.clear();
      if (notifier_) {
        notifier_->show(
            key, {alertTitle(c.rule), alertRecoveredBody(), DesktopNotifier::Urgency::Normal});
      }
    }
  }
  // Active alerts whose value moved: the same notification, new words.
  bool moved = false;
  for (AlertRule rule : rules_.activeRules()) {
    const AlertChange c = rules_.current(rule);
    const QString body = alertBody(c);
    QString& shown = shownBodies_[indexOf(rule)];
    // Compares the words, not the number, so a reading that moves without changing the text causes
    // no update.
    if (body == shown) continue;
    shown = body;
    moved = true;
    if (notifier_) {
      notifier_->update(QString::fromStdString(std::string(alertRuleId(rule))),
                        activeNote(c, body));
    }
  }
  // Reached on every tick, so listeners are told only when something visible changed.
  if (!changes.empty() || moved) {
    showInStatusNotes();
    changed.publish(static_cast<int>(rules_.activeRules().size()));
  }
}

void AlertMonitor::showInStatusNotes() const {
  // The tray takes its alert look and tooltip line from here; one line for all alerts.
  const QString summary = alertSummary(rules_);
  if (summary.isEmpty()) {
    StatusNotes::instance().clear(kStatusNoteKey);
  } else {
    StatusNotes::instance().set(
        kStatusNoteKey, {summary.split('\n').join("; ").toStdString(), StatusNote::Kind::Alert});
  }
}

}  // namespace polarune::app
