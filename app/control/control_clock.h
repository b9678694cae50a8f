#pragma once

// Time as the control loop and the device list see it: "now", a repeating tick and one-shot
// delays. The program runs on Qt's timers and the steady clock; tests put a clock of their
// own in place so that a minute of ticks takes no real time.

#include <chrono>
#include <functional>
#include <memory>

namespace polarune::app {

class ControlClock {
 public:
  using TimePoint = std::chrono::steady_clock::time_point;

  // A running repeating tick; it stops when destroyed.
  class Repeating {
   public:
    virtual ~Repeating() = default;
  };

  virtual ~ControlClock() = default;

  virtual TimePoint now() const = 0;
  // Calls `tick` every `period`, first after one period, until the handle is destroyed.
  virtual std::unique_ptr<Repeating> every(std::chrono::milliseconds period,
                                           std::function<void()> tick) = 0;
  // Calls `done` once after `delay`. It cannot be cancelled: `done` checks whether what it
  // acts on still exists.
  virtual void after(std::chrono::milliseconds delay, std::function<void()> done) = 0;

  // The clock in use: Qt's timers unless a test has set one.
  static ControlClock& current();
  // nullptr goes back to Qt's timers. The caller keeps `clock` alive while it is in use.
  static void setCurrent(ControlClock* clock);
};

}  // namespace polarune::app
