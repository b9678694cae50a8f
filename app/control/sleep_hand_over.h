#pragma once

// The program through the machine's sleep, one per process: it hears SleepWatch, asks the
// pure decision (control/sleep_decision.h) what to do, and does it here and nowhere else:
// before sleep the loop stops and, when the user chose one, the cooler gets its hand-over
// mode as the safe exit sends it, then the lock goes; after wake the lock comes back, the
// link is checked at once, the cooler is reconnected and put back in its earlier mode, and
// the loop resumes with fresh samples. Alerts are paused over the night; the history gets
// "asleep" and "awake" events; the phase is published (ControlSignals::sleep) and shown as a
// status note for the tray and the status bar.

#include <QDBusConnection>
#include <QString>
#include <QTimer>

#include <chrono>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "common/subscription.h"
#include "control/sleep_decision.h"

namespace polarune::app {

class SleepWatch;

class SleepHandOver {
 public:
  // The key of the sleep line among the status notes.
  static constexpr const char* kStatusNoteKey = "sleep";
  // The longest the hand-over waits for the cooler's answer before the lock goes (less when
  // logind allows less).
  static constexpr std::chrono::milliseconds kAnswerLimit{800};
  // A cooler sends its status about once a second: a link the bridge still calls connected
  // after wake but that sends none for this long is taken as gone.
  static constexpr std::chrono::milliseconds kStatusAfterWake{3000};

  static SleepHandOver& instance();

  // Watches logind on `bus` (the system bus in the program). Once; stop() undoes it.
  void start(QDBusConnection bus);
  void stop();

  SleepPhase phase() const { return memory_.phase; }
  // nullptr before start.
  SleepWatch* watch() { return watch_.get(); }

  // The decision's step for `event` with the facts of the moment, carried out (the watch and
  // the control call it; tests may too).
  void handle(SleepEvent event);

  // The phase in the user's language for the views ("" when awake): a line for the tray's
  // tooltip, and a short word for the status bar.
  static QString phaseText(SleepPhase phase);
  static QString phaseShortText(SleepPhase phase);

 private:
  SleepHandOver() = default;
  SleepFacts facts() const;
  void act(const SleepActions& actions);
  void checkLink();
  void reconnectAfterWake();
  void restore(int mode);

  void showPhase();

  SleepMemory memory_;
  SleepPhase shown_ = SleepPhase::Awake;
  std::unique_ptr<SleepWatch> watch_;
  std::vector<Subscription> subscriptions_;
  // One of each, started again rather than added, so a hundred nights leave no timer behind.
  std::unique_ptr<QTimer> answerTimer_;
  std::unique_ptr<QTimer> graceTimer_;
  // After wake, how long a link the bridge still calls connected has to send its status.
  std::unique_ptr<QTimer> statusTimer_;
  // Each hand-over's answer carries the sleep it belongs to: a late one from an earlier
  // night changes nothing.
  int sleeps_ = 0;
  std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

}  // namespace polarune::app
