/*
 * Hands each fired event to the listeners on the caller's stack, with one flag that turns away
 * nested fires. The state is created by the first subscription or fire.
 */
#include "common/events.h"

#include <vector>

#include "common/log_util.h"

namespace polarune::app {

struct EventBus::State {
  Broadcast<const Event*> listeners;
  bool delivering = false;
};

EventBus::State& EventBus::state() {
  if (!state_) state_ = std::make_shared<State>();
  return *state_;
}

Subscription EventBus::on(Handler handler) {
  return state().listeners.listen(
      [h = std::move(handler)](const Event* const& event) { h(*event); });
}

bool EventBus::fire(const Event& event) {
  State& s = state();
  if (s.delivering) {
    LogUtil::info(std::string("eventBus: ") + event.name() + " fired during a delivery; refused");
    return false;
  }
  // Keep the state alive even if a handler drops the last reference to the bus.
  auto keep = state_;
  s.delivering = true;
  // Clears the flag even if a handler throws; being declared after the kept reference, it runs
  // before the state can be freed.
  struct Reset {
    State& s;
    ~Reset() { s.delivering = false; }
  } reset{s};
  s.listeners.publish(&event);
  return true;
}

bool EventBus::delivering() const { return state_ && state_->delivering; }

}  // namespace polarune::app
