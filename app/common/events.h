#pragma once
// The in-process event bus and the application's event types (below). Screens announce changes
// by firing small events; every interested screen reacts, usually by redrawing from Global.
//
// Delivery is synchronous, in subscription order, and complete when fire() returns. A handler
// that fires while a delivery is running is refused (logged, not delivered): a re-entrant
// delivery would run later handlers against half-updated state.
#include <functional>
#include <memory>
#include <string>
#include <typeinfo>

#include "common/subscription.h"

namespace polarune::app {

struct Event {
  virtual ~Event() = default;
  // Short class name for diagnostics.
  virtual const char* name() const = 0;
};

#define POLARUNE_APP_EVENT(Name)                        \
  struct Name : Event {                                 \
    const char* name() const override { return #Name; } \
  }

POLARUNE_APP_EVENT(LoginOrLogoutEvent);
POLARUNE_APP_EVENT(FontChangeEvent);
POLARUNE_APP_EVENT(LangChangeEvent);
POLARUNE_APP_EVENT(FanDataReadEvent);
POLARUNE_APP_EVENT(DeviceVerChangeEvent);
POLARUNE_APP_EVENT(BleDisConnectedEvent);
POLARUNE_APP_EVENT(BleScanResultEvent);
POLARUNE_APP_EVENT(TemperChangeEvent);
POLARUNE_APP_EVENT(UpdateBottomBarEvent);
#undef POLARUNE_APP_EVENT

struct BleConnectedEvent : Event {
  BleConnectedEvent() = default;
  explicit BleConnectedEvent(std::string name) : bleName(std::move(name)) {}
  const char* name() const override { return "BleConnectedEvent"; }
  std::string bleName;
};

class EventBus {
 public:
  using Handler = std::function<void(const Event&)>;

  constexpr EventBus() = default;

  // Every event of every type. Handlers select by exact type (dynamic_cast / typeid).
  Subscription on(Handler handler);

  // Only events of type E.
  template <class E>
  Subscription on(std::function<void(const E&)> handler) {
    return on([h = std::move(handler)](const Event& e) {
      if (typeid(e) == typeid(E)) h(static_cast<const E&>(e));
    });
  }

  // Delivers to every current subscription; false when refused (fired during a delivery).
  bool fire(const Event& event);

  bool delivering() const;

 private:
  struct State;
  State& state();
  std::shared_ptr<State> state_;  // made on first use, so the global needs no dynamic init
};

// The process-wide bus.
inline constinit EventBus eventBus;

}  // namespace polarune::app
