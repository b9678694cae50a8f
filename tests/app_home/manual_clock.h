#pragma once
// A clock the test moves by hand: advance() runs every tick and delay that falls due, in
// time order, with "now" set to the moment each was due.
#include "control/control_clock.h"

#include <functional>
#include <memory>
#include <vector>

namespace polarune::app {

class ManualClock : public ControlClock {
 public:
  TimePoint now() const override { return now_; }
  std::unique_ptr<Repeating> every(std::chrono::milliseconds period,
                                   std::function<void()> tick) override;
  void after(std::chrono::milliseconds delay, std::function<void()> done) override;

  // Moves time forward by `span`; `afterEach` runs after every tick or delay that fired.
  void advance(std::chrono::milliseconds span, const std::function<void()>& afterEach = {});
  // Time since the clock was made.
  std::chrono::milliseconds elapsed() const {
    return std::chrono::duration_cast<std::chrono::milliseconds>(now_ - start_);
  }

 private:
  struct Pending {
    TimePoint due;
    std::chrono::milliseconds period;  // 0 for a one-shot delay
    std::function<void()> run;
    std::shared_ptr<bool> alive;
    long order;
  };
  TimePoint start_ = TimePoint() + std::chrono::hours(1);
  TimePoint now_ = start_;
  std::vector<Pending> pending_;
  long order_ = 0;
};

}  // namespace polarune::app
