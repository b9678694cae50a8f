/*
 * Supplies time and timers from Qt, unless another clock has been put in place. current() picks
 * the replacement if there is one and otherwise a shared Qt clock created on first use. Replacing
 * the clock does not move repeating ticks already handed out.
 */
#include "control/control_clock.h"

#include <QCoreApplication>
#include <QTimer>

namespace polarune::app {

namespace {

class QtRepeating : public ControlClock::Repeating {
 public:
  QtRepeating(std::chrono::milliseconds period, std::function<void()> tick) {
    timer_.setInterval(period);
    timer_.setTimerType(Qt::CoarseTimer);
    // The timer is a member, so destroying the handle destroys it and ends the ticks.
    QObject::connect(&timer_, &QTimer::timeout, [tick = std::move(tick)] { tick(); });
    timer_.start();
  }

 private:
  QTimer timer_;
};

class QtClock : public ControlClock {
 public:
  TimePoint now() const override { return std::chrono::steady_clock::now(); }
  std::unique_ptr<Repeating> every(std::chrono::milliseconds period,
                                   std::function<void()> tick) override {
    return std::make_unique<QtRepeating>(period, std::move(tick));
  }
  void after(std::chrono::milliseconds delay, std::function<void()> done) override {
    // The application object is the context: once it is destroyed, a pending call is dropped.
    QTimer::singleShot(delay, QCoreApplication::instance(), std::move(done));
  }
};

QtClock& qtClock() {
  static QtClock clock;
  return clock;
}

ControlClock* active = nullptr;

}  // namespace

ControlClock& ControlClock::current() { return active ? *active : qtClock(); }

void ControlClock::setCurrent(ControlClock* clock) { active = clock; }

}  // namespace polarune::app
