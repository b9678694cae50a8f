/*
 * Turns sleep notices, bridge answers, timers, status frames and CPU readings into events.
 * handle() runs each through decideSleep, stores the new memory and lets act() carry out the
 * actions in a fixed order; a bridge answer that comes at once re-enters handle() from inside
 * act(). After wake two things run side by side: checkLink asks the bridge about the link, while
 * the first status frame ends the reconnecting phase. Late bridge answers are sifted by alive_,
 * the sleep number or the phase.
 */
#include "control/sleep_hand_over.h"

#include <algorithm>

#include "alerts/alert_monitor.h"
#include "common/global.h"
#include "common/log_util.h"
#include "common/my_localizations.h"
#include "common/native_method.h"
#include "control/background_settings.h"
#include "control/control_loop.h"
#include "control/control_signals.h"
#include "control/controller.h"
#include "control/sleep_watch.h"
#include "control/status_notes.h"
#include "history/history_service.h"
#include "protocol/frame_parsing.h"

namespace polarune::app {

namespace {

// The mode the cooler is in as a switch number: 0..2 its own modes, 3 automatic.
std::optional<int> switchNumberOf(const Fan& fan) {
  if (fan.mode == -1) return std::nullopt;  // nothing heard from the cooler
  // Old coolers count from 0 and new ones from 1, so a new cooler's 4 gives 3, automatic. Its
  // standby number 8 gives 7, which the range check turns into unknown, so standby is not
  // remembered as a mode to put back.
  const int number = fan.version == 0 ? fan.lastMode : fan.lastMode - 1;
  if (number < 0 || number > 3) return std::nullopt;
  return number;
}

}  // namespace

SleepHandOver& SleepHandOver::instance() {
  static SleepHandOver* handOver = new SleepHandOver;  // lives until the process ends
  return *handOver;
}

// The empty text for Awake is also what tells showPhase to clear the status note.
QString SleepHandOver::phaseText(SleepPhase phase) {
  switch (phase) {
    case SleepPhase::HandingOver:
      return app::tr("睡眠前正在交给散热器");
    case SleepPhase::Asleep:
      return app::tr("睡眠中");
    case SleepPhase::Reconnecting:
      return app::tr("唤醒后正在重连散热器");
    case SleepPhase::Awake:
      break;
  }
  return {};
}

QString SleepHandOver::phaseShortText(SleepPhase phase) {
  switch (phase) {
    case SleepPhase::HandingOver:
      return app::tr("睡眠前交接");
    case SleepPhase::Asleep:
      return app::tr("睡眠中");
    case SleepPhase::Reconnecting:
      return app::tr("唤醒后重连中");
    case SleepPhase::Awake:
      break;
  }
  return {};
}

void SleepHandOver::start(QDBusConnection bus) {
  if (watch_) return;
  watch_ = std::make_unique<SleepWatch>(std::move(bus), app::tr("睡眠前把散热器交给它自己的模式"));
  answerTimer_ = std::make_unique<QTimer>();
  answerTimer_->setSingleShot(true);
  QObject::connect(answerTimer_.get(), &QTimer::timeout,
                   [this] { handle(SleepEvent::HandOverTimedOut); });
  graceTimer_ = std::make_unique<QTimer>();
  graceTimer_->setSingleShot(true);
  QObject::connect(graceTimer_.get(), &QTimer::timeout, [this] { handle(SleepEvent::GraceOver); });
  statusTimer_ = std::make_unique<QTimer>();
  statusTimer_->setSingleShot(true);
  QObject::connect(statusTimer_.get(), &QTimer::timeout, [this] {
    // Still no status: the bridge's "connected" was left over from before the sleep (the
    // adapter went down with the machine and nobody said so). Drop it now rather than when
    // the watchdog would, 15 s on, and connect again.
    if (memory_.phase != SleepPhase::Reconnecting) return;
    ControlLoop* loop = Controller::instance().loop();
    if (!loop) return;
    LogUtil::info("wake: no status from " + Global::instance().blueConnectName + " within " +
                  std::to_string(kStatusAfterWake.count() / 1000) + " s; the link is gone");
    loop->dropSilentLink();
    loop->onDisConnected();
    reconnectAfterWake();
  });
  subscriptions_.push_back(watch_->prepareForSleep.listen(
      [this](const bool& sleeping) { handle(sleeping ? SleepEvent::Sleep : SleepEvent::Wake); }));
  ControlSignals& control = ControlSignals::instance();
  // After wake, the first status frame says the cooler is back and the first reading says
  // the samples are fresh; while awake they change nothing and are not looked at.
  subscriptions_.push_back(control.frameRead.listen([this](const FrameRead& f) {
    if (f.kind != protocol::kOldStatusFrame && f.kind != protocol::kNewStatusFrame) return;
    // restoreMode is tested besides the phase because a cooler that returns after the grace, when
    // the phase is Awake again, must still be put back in its mode.
    if (memory_.phase == SleepPhase::Reconnecting || memory_.restoreMode) {
      handle(SleepEvent::LinkBack);
    }
  }));
  subscriptions_.push_back(control.tick.listen([this](const LoopTick&) {
    if (memory_.phase == SleepPhase::Reconnecting || memory_.restoreMode) {
      handle(SleepEvent::FreshSample);
    }
  }));
  // Comes last, so the timers and listeners are in place before the first sleep notice can arrive.
  watch_->start();
}

void SleepHandOver::stop() {
  // The listeners go first, so no event reaches handle() while the timers and the watch are taken
  // down.
  subscriptions_.clear();
  answerTimer_.reset();
  graceTimer_.reset();
  statusTimer_.reset();
  watch_.reset();
  memory_ = SleepMemory();
  // With the memory back at Awake, this clears a note still on show and tells the listeners.
  showPhase();
}

SleepFacts SleepHandOver::facts() const {
  const Global& global = Global::instance();
  SleepFacts f;
  f.connected = !global.blueConnectName.empty();
  f.handOver = BackgroundSettings::current().sleepMode();
  f.currentMode = switchNumberOf(global.fan);
  return f;
}

void SleepHandOver::handle(SleepEvent event) {
  const SleepStep step = decideSleep(memory_, event, facts());
  // Must be stored before act(): an answer that comes at once has to find HandingOver here, or
  // answer() would treat it as a late one and the lock would not be released.
  memory_ = step.memory;
  if (!step.line.empty()) LogUtil::info(step.line);
  act(step.actions);
  // After an answer from inside act() the inner call has already shown the asleep phase, so this
  // one finds nothing new and handing-over is not published.
  showPhase();
}

void SleepHandOver::act(const SleepActions& a) {
  // The loop stops before the hand-over mode is sent, so no automatic command can follow and undo
  // it.
  if (a.stopLoop) Controller::instance().suspend();
  if (a.pauseAlerts) AlertMonitor::instance().pause();
  if (!a.historyEvent.empty()) {
    if (auto* store = history::HistoryService::instance().store()) {
      store->addEvent(a.historyEvent, Global::instance().blueConnectName);
    }
  }
  if (a.takeLock && watch_) watch_->takeLock();
  if (a.sendMode) {
    // Counted up before sending, so answers from earlier nights no longer match. Wake leaves the
    // number alone, which lets an answer that arrives just after wake still count.
    const int sleep = ++sleeps_;
    if (a.waitForAnswer && answerTimer_) {
      // Takes at most half of the delay allowed: 1000 ms gives a limit of 500 ms, while 5000 ms
      // would give 2500 and is cut to 800.
      const auto limit = watch_ ? std::min(kAnswerLimit, watch_->delayMax() / 2) : kAnswerLimit;
      // Started before the send, so that an answer that comes at once finds a running timer to
      // stop.
      answerTimer_->start(limit);
    }
    // Exactly what the safe exit sends; the answer may come at once (nothing could be sent).
    NativeMethod::instance().switchMode(*a.sendMode, [this, sleep, alive = alive_](bool written) {
      if (!*alive || sleep != sleeps_) return;
      if (answerTimer_) answerTimer_->stop();
      handle(written ? SleepEvent::HandOverWritten : SleepEvent::HandOverRefused);
    });
  }
  if (a.releaseLock) {
    if (answerTimer_) answerTimer_->stop();
    if (watch_) watch_->releaseLock();
  }
  if (a.resumeLoop) Controller::instance().resume();
  if (a.resumeAlerts) AlertMonitor::instance().resume();
  if (a.checkLink) checkLink();
  if (a.startGrace && graceTimer_) {
    const double seconds = AlertMonitor::instance().settings().of(AlertRule::LinkLost).threshold;
    // Multiplied before the fraction is cut off, so 1.5 s becomes 1500 ms and not 1000.
    graceTimer_->start(std::chrono::milliseconds(static_cast<long long>(seconds * 1000)));
  }
  if (a.restoreMode) restore(*a.restoreMode);
  // Looks at the phase and not at the actions, so whatever ends the reconnecting, be it a status
  // frame, the grace or a new sleep, also stops both timers. Otherwise they would run on after the
  // wait they belong to is over.
  if (memory_.phase != SleepPhase::Reconnecting) {
    if (graceTimer_) graceTimer_->stop();
    if (statusTimer_) statusTimer_->stop();
  }
}

void SleepHandOver::checkLink() {
  // The bridge knows at once whether the link survived; the watchdog would take 15 s.
  NativeMethod::instance().getConnectedBleName([this,
                                                alive = alive_](std::optional<std::string> name) {
    // By the time the bridge answers, a status frame or a new sleep may have moved the phase on;
    // acting then could drop a link that works.
    if (!*alive || memory_.phase != SleepPhase::Reconnecting) return;
    Global& global = Global::instance();
    ControlLoop* loop = Controller::instance().loop();
    if (!loop) return;
    // No answer, an empty name and another cooler's name all count as a lost link.
    if (name && !name->empty() && *name == global.blueConnectName) {
      LogUtil::info("wake: the link to " + *name + " survived; waiting for its status");
      if (statusTimer_) statusTimer_->start(kStatusAfterWake);
      return;
    }
    // With no name in Global there is no link to take down, but reconnecting is still tried.
    if (!global.blueConnectName.empty()) {
      LogUtil::info("wake: the link to " + global.blueConnectName + " did not survive the sleep");
      loop->onDisConnected();
    }
    reconnectAfterWake();
  });
}

void SleepHandOver::reconnectAfterWake() {
  ControlLoop* loop = Controller::instance().loop();
  if (!loop) return;
  if (loop->reconnectNow()) {
    LogUtil::info("wake: reconnecting " + Global::instance().config.autoConnectName());
  } else {
    LogUtil::info("wake: auto-connect is off; the cooler stays disconnected");
  }
}

void SleepHandOver::restore(int mode) {
  NativeMethod& native = NativeMethod::instance();
  Global& global = Global::instance();
  if (mode >= 0 && mode <= 2) {
    // Captures only the number, so this answer needs no alive_ check.
    native.switchMode(mode, [mode](bool written) {
      if (!written) {
        LogUtil::info("wake: the cooler refused mode " + std::to_string(mode) +
                      "; it stays in its hand-over mode");
      }
    });
    return;
  }
  // Automatic control: the same first command as choosing it on the screen, from the
  // reading taken after wake.
  if (global.fan.version == 0) {
    // Automatic is 3 for an old cooler and 4 for a new one. It is set here by hand, so Global
    // shows the mode without waiting for the next status frame.
    global.fan.lastMode = 3;
    native.oldFanSettingFan(global.fan.cpuTemp);
  } else {
    global.fan.lastMode = 4;
    native.newFanAutoSettingFan(global.fan.cpuTemp);
  }
}

void SleepHandOver::showPhase() {
  // handle() ends here after every event, so this test keeps repeated events in one phase from
  // publishing it again.
  if (memory_.phase == shown_) return;
  // Updated before publishing, so a listener that causes another event is compared with the phase
  // now on show.
  shown_ = memory_.phase;
  const QString text = phaseText(shown_);
  if (text.isEmpty()) {
    StatusNotes::instance().clear(kStatusNoteKey);
  } else {
    StatusNotes::instance().set(kStatusNoteKey, {text.toStdString(), StatusNote::Kind::Info});
  }
  ControlSignals::instance().sleep.publish(SleepChanged{shown_});
}

}  // namespace polarune::app
