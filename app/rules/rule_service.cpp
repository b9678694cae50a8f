/*
 * Runs the rule loop: on each beat, step() gathers which conditions hold, passes them with the
 * link state to decide(), sends the mode it asks for and refreshes the status note. The shared
 * state is settings_, loaded from the preferences, memory_, which carries over from one decision
 * to the next, and decision_, the last result, which the text methods read. Choices made by hand
 * come in through handChosen() between beats. step() and refreshNote() do nothing until start()
 * has run, and stop() drops the subscriptions that drive them.
 */
#include "rules/rule_service.h"

#include <QDateTime>

#include <set>

#include "common/global.h"
#include "common/log_util.h"
#include "common/my_localizations.h"
#include "common/native_method.h"
#include "common/storage_manager.h"
#include "control/control_explanation.h"
#include "control/control_signals.h"
#include "control/controller.h"
#include "control/status_notes.h"
#include "history/history_service.h"
#include "rules/power_profile_watch.h"

namespace polarune::app::rules {

namespace {

void report(const std::string& line) { LogUtil::info(line); }

std::string modeText(int coolerMode) {
  const CoolerMode* m = modeByNumber(coolerMode);
  return m ? trStd(m->key) : std::to_string(coolerMode);
}

}  // namespace

RuleService& RuleService::instance() {
  // Allocated and not deleted, so its destructor does not run at exit, when other singletons it
  // uses may already be gone.
  static RuleService* service = new RuleService;  // lives until the process ends
  return *service;
}

void RuleService::start(QDBusConnection systemBus) {
  if (started_) return;
  started_ = true;
  settings_ = RuleSettings::load(StorageManager::sharedPreferences(), report);
  memory_ = RuleMemory{};
  profile_ = std::make_unique<PowerProfileWatch>(std::move(systemBus));
  ControlSignals& control = ControlSignals::instance();
  subscriptions_.push_back(control.beat.listen([this](int) { step(); }));
  subscriptions_.push_back(
      control.handChoice.listen([this](const HandChoice& c) { handChosen(c.coolerMode); }));
  // The automatic control's reason changes with its commands and the link; the line is
  // redrawn on each of them as well as on the tick.
  subscriptions_.push_back(control.tick.listen([this](const LoopTick&) { refreshNote(); }));
  // The command is kept for decisionLine(); one that went out also clears the fault left by an
  // earlier skipped one.
  subscriptions_.push_back(control.autoCommandSent.listen([this](const AutoCommandSent& c) {
    lastCommand_ = LastAutoCommand{c.kind, c.target, c.waterPower, c.fanPower, c.cpuAverage};
    settingFault_.clear();
    refreshNote();
  }));
  subscriptions_.push_back(control.autoSkipped.listen([this](const AutoSkipped& s) {
    settingFault_ = s.why;
    refreshNote();
  }));
  // What was sent or skipped before the link changed says nothing about the new state, so both are
  // forgotten.
  subscriptions_.push_back(control.link.listen([this](const LinkChanged&) {
    lastCommand_.reset();
    settingFault_.clear();
    refreshNote();
  }));
  refreshNote();
}

void RuleService::stop() {
  subscriptions_.clear();
  profile_.reset();
  // Set before the note is cleared, so that refreshNote() can no longer put it back.
  started_ = false;
  StatusNotes::instance().clear(kStatusNoteKey);
}

void RuleService::reload() {
  settings_ = RuleSettings::load(StorageManager::sharedPreferences(), report);
  // Rule positions may have changed, so the decision is made again at once instead of on the next
  // beat; before start() this step does nothing.
  step();
}

std::vector<bool> RuleService::conditionsNow() {
  const std::vector<Rule>& rules = settings_.rules;
  std::set<std::string> wanted;
  for (const Rule& r : rules) {
    if (r.enabled && !r.broken() && r.condition.kind == ConditionKind::Program) {
      wanted.insert(r.condition.programs.begin(), r.condition.programs.end());
    }
  }
  // No enabled program rule: the process table is not read at all.
  readProcesses_ = !wanted.empty();
  const std::set<std::string> running = processes_.running(wanted);
  const QDateTime now = QDateTime::currentDateTime();
  const int weekday = now.date().dayOfWeek() - 1;  // Qt: 1 Monday .. 7 Sunday
  const int minute = now.time().hour() * 60 + now.time().minute();
  const std::string& profile = profile_ ? profile_->profile() : std::string();
  std::vector<bool> holds(rules.size(), false);
  // Each rule gets an entry, enabled or not, because decide() matches holds to rules by index and
  // passes over the unusable ones itself.
  for (std::size_t i = 0; i < rules.size(); ++i) {
    const Condition& c = rules[i].condition;
    switch (c.kind) {
      case ConditionKind::Program:
        for (const std::string& p : c.programs) holds[i] = holds[i] || running.count(p) > 0;
        break;
      case ConditionKind::PowerProfile:
        holds[i] = !profile.empty() && profile == c.profile;
        break;
      case ConditionKind::Time:
        holds[i] = timeWindowHolds(c, weekday, minute);
        break;
    }
  }
  return holds;
}

void RuleService::step() {
  if (!started_) return;
  const std::vector<bool> holds = conditionsNow();
  const Controller& controller = Controller::instance();
  const bool connected = !Global::instance().blueConnectName.empty();
  // The inputs refer to settings_.rules and holds instead of copying them, so both must stay
  // unchanged until decide() returns. Without a cooler its mode is passed as unknown.
  RuleInputs in{settings_.rules, holds,
                Clock::now(),    std::chrono::seconds(settings_.settleSeconds),
                connected,       connected ? controller.coolerMode() : std::nullopt};
  decision_ = decide(in, memory_);
  if (decision_.send) send(*decision_.send, decision_.sendRule);
  refreshNote();
  changed.publish(0);
}

void RuleService::handChosen(int coolerMode) {
  noteHandChoice(memory_, coolerMode);
  // memory_ now has the override for the next decide(); the stored decision is changed as well, so
  // that the views show it at once instead of after the next step().
  if (decision_.inForce >= 0 && decision_.inForce < static_cast<int>(decision_.statuses.size())) {
    decision_.statuses[static_cast<std::size_t>(decision_.inForce)].state = RuleState::Overridden;
    decision_.inForce = -1;
  }
  refreshNote();
  changed.publish(0);
}

void RuleService::send(int coolerMode, int rule) {
  std::string line;
  std::string eventText;
  // A rule of -1 means the return to the hand-chosen mode, which the history records as "-". The
  // log counts rules from 1, so index 0 is written as rule 1.
  if (rule >= 0) {
    const Rule& r = settings_.rules[static_cast<std::size_t>(rule)];
    line = "rules: rule " + std::to_string(rule + 1) + " (" + r.name + ") switches to " +
           (modeByNumber(coolerMode) ? modeByNumber(coolerMode)->name : "?");
    eventText = r.name;
  } else {
    line = std::string("rules: no rule holds; back to ") +
           (modeByNumber(coolerMode) ? modeByNumber(coolerMode)->name : "?");
    eventText = "";
  }
  LogUtil::info(line);
  if (auto* store = history::HistoryService::instance().store()) {
    store->addEvent("rule", rule >= 0 ? eventText : std::string("-"), coolerMode);
  }
  Controller::instance().switchForRule(coolerMode);
}

std::string RuleService::activeRuleName() const {
  if (decision_.inForce < 0 || decision_.inForce >= static_cast<int>(settings_.rules.size())) {
    return {};
  }
  return settings_.rules[static_cast<std::size_t>(decision_.inForce)].name;
}

std::string RuleService::decisionLine() const {
  const int rule = decision_.inForce;
  if (rule >= 0 && rule < static_cast<int>(settings_.rules.size())) {
    const Rule& r = settings_.rules[static_cast<std::size_t>(rule)];
    // The first arg() fills %1; the two strings then go in together in one pass, so a rule name
    // that itself contains "%3" is left as it is.
    return app::tr("按第 %1 条规则（%2）：%3")
        .arg(rule + 1)
        .arg(QString::fromStdString(r.name), QString::fromStdString(modeText(r.mode)))
        .toStdString();
  }
  // With no rule in force, or one overridden by hand, the automatic control is explained instead,
  // from the last command, the last fault and the size of the temperature list that belongs to the
  // protocol in use.
  const Global& g = Global::instance();
  const bool old = g.fan.version == 0;
  return explainControl({!g.blueConnectName.empty(), g.fan,
                         old ? g.tempers.size() : g.newModeSecondTempers.size(), lastCommand_,
                         settingFault_});
}

std::string RuleService::statusText(std::size_t index) const {
  // The statuses date from the last decide() and can be fewer than the rules, for instance before
  // the first step(); a broken rule can still be explained from the settings alone.
  if (index >= decision_.statuses.size()) {
    if (index < settings_.rules.size() && settings_.rules[index].broken()) {
      return trStd("无法使用") + ": " + settings_.rules[index].brokenReason;
    }
    return {};
  }
  const RuleStatus& s = decision_.statuses[index];
  switch (s.state) {
    case RuleState::Off:
      return trStd("已关闭");
    case RuleState::Broken:
      return trStd("无法使用") + ": " + settings_.rules[index].brokenReason;
    case RuleState::NotHolding:
      return trStd("条件不成立");
    case RuleState::Holds:
      return trStd("条件成立");
    case RuleState::Settling:
      return app::tr("等待 %1 秒").arg(s.secondsLeft).toStdString();
    case RuleState::InForce:
      return trStd("条件成立，生效中");
    case RuleState::Overridden:
      return trStd("被手动选择覆盖");
  }
  return {};
}

void RuleService::refreshNote() {
  if (!started_) return;
  StatusNotes::instance().set(kStatusNoteKey, {decisionLine()});
}

}  // namespace polarune::app::rules
