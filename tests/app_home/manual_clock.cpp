/*
 * Keeps ticks and delays in one list that advance() fires from; destroying the handle every()
 * returns clears a shared flag, which makes advance() drop that tick.
 */
#include "manual_clock.h"

#include <algorithm>

namespace polarune::app {

namespace {

class ManualRepeating : public ControlClock::Repeating {
 public:
  explicit ManualRepeating(std::shared_ptr<bool> alive) : alive_(std::move(alive)) {}
  ~ManualRepeating() override { *alive_ = false; }

 private:
  std::shared_ptr<bool> alive_;
};

}  // namespace

std::unique_ptr<ControlClock::Repeating> ManualClock::every(std::chrono::milliseconds period,
                                                            std::function<void()> tick) {
  auto alive = std::make_shared<bool>(true);
  pending_.push_back({now_ + period, period, std::move(tick), alive, order_++});
  return std::make_unique<ManualRepeating>(alive);
}

void ManualClock::after(std::chrono::milliseconds delay, std::function<void()> done) {
  pending_.push_back({now_ + delay, std::chrono::milliseconds(0), std::move(done),
                      std::make_shared<bool>(true), order_++});
}

void ManualClock::advance(std::chrono::milliseconds span, const std::function<void()>& afterEach) {
  const TimePoint target = now_ + span;
  for (;;) {
    std::erase_if(pending_, [](const Pending& p) { return !*p.alive; });
    auto next =
        std::min_element(pending_.begin(), pending_.end(), [](const auto& a, const auto& b) {
          return a.due != b.due ? a.due < b.due : a.order < b.order;
        });
    if (next == pending_.end() || next->due > target) break;
    // Copied, then re-armed or erased before it runs, because the callback may schedule more and
    // reallocate the vector under the iterator.
    Pending due = *next;
    if (due.period.count() > 0) {
      next->due += due.period;
      // A fresh order puts the tick behind entries already waiting for the same moment.
      next->order = order_++;
    } else {
      pending_.erase(next);
    }
    now_ = due.due;
    due.run();
    if (afterEach) afterEach();
  }
  // A 100 ms tick made at 0 fires at 100 and 200 when advanced by 250 ms, and the clock rests at
  // 250.
  now_ = target;
}

}  // namespace polarune::app
