/*
 * Checks the rules of event delivery. A fire calls the handlers one after another in the order
 * they subscribed and returns when they are done; a fire from inside a handler is refused, not
 * queued. A handler stays subscribed only while its Subscription object lives and is not
 * cancelled.
 */
#include "common/events.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

namespace polarune::app {
namespace {

TEST(EventBusTest, DeliversInSubscriptionOrderBeforeFireReturns) {
  EventBus bus;
  std::vector<std::string> seen;
  // An untyped handler receives every event and has to pick out its own by cast; the typed form
  // below is called for its event type only.
  auto a = bus.on([&](const Event& e) {
    if (auto* c = dynamic_cast<const BleConnectedEvent*>(&e)) seen.push_back("a:" + c->bleName);
  });
  auto b = bus.on<BleConnectedEvent>(
      [&](const BleConnectedEvent& e) { seen.push_back("b:" + e.bleName); });
  auto c = bus.on<LangChangeEvent>([&](const LangChangeEvent&) { seen.push_back("c:lang"); });

  EXPECT_TRUE(bus.fire(BleConnectedEvent("Velmora")));
  EXPECT_EQ(seen, (std::vector<std::string>{"a:Velmora", "b:Velmora"}));
  EXPECT_TRUE(bus.fire(LangChangeEvent()));
  EXPECT_EQ(seen.back(), "c:lang");
}

TEST(EventBusTest, FireDuringDeliveryIsRefusedAndTheOuterDeliveryCompletes) {
  EventBus bus;
  std::vector<std::string> seen;
  std::optional<bool> nestedResult;
  auto first = bus.on([&](const Event& e) {
    seen.push_back(std::string("1:") + e.name());
    // The cast also keeps the handler from firing again for other events.
    if (dynamic_cast<const TemperChangeEvent*>(&e)) nestedResult = bus.fire(UpdateBottomBarEvent());
  });
  auto second = bus.on([&](const Event& e) { seen.push_back(std::string("2:") + e.name()); });

  EXPECT_TRUE(bus.fire(TemperChangeEvent()));
  // Shows that the handler really ran, and guards the dereference below.
  ASSERT_TRUE(nestedResult.has_value());
  EXPECT_FALSE(*nestedResult);
  EXPECT_EQ(seen, (std::vector<std::string>{"1:TemperChangeEvent", "2:TemperChangeEvent"}));
  // Nothing was kept for later, and the bus delivers again afterwards.
  seen.clear();
  EXPECT_TRUE(bus.fire(UpdateBottomBarEvent()));
  EXPECT_EQ(seen, (std::vector<std::string>{"1:UpdateBottomBarEvent", "2:UpdateBottomBarEvent"}));
}

TEST(EventBusTest, SubscriptionsEndWithTheirOwner) {
  EventBus bus;
  int count = 0;
  {
    // The subscription ends at the closing brace, so the second fire leaves count at 1.
    auto owned = bus.on([&](const Event&) { ++count; });
    bus.fire(FanDataReadEvent());
  }
  bus.fire(FanDataReadEvent());
  EXPECT_EQ(count, 1);

  // A handler that cancels a later subscription during a delivery: the later one is skipped.
  Subscription later;
  // Subscribed before `later`, so it runs first and can cancel it within the same delivery.
  auto canceller = bus.on([&](const Event&) { later.cancel(); });
  later = bus.on([&](const Event&) { ++count; });
  bus.fire(FanDataReadEvent());
  EXPECT_EQ(count, 1);

  // No subscriber: nothing happens and nothing is kept.
  canceller.cancel();
  EXPECT_TRUE(bus.fire(UpdateBottomBarEvent()));
  // Subscribing after the fire brings no old event, so count stays 1.
  auto late = bus.on([&](const Event&) { ++count; });
  EXPECT_EQ(count, 1);
}

TEST(EventBusTest, SubscriptionOutlivingItsBusIsHarmless) {
  Subscription s;
  {
    EventBus bus;
    s = bus.on([](const Event&) {});
  }
  // The bus is already destroyed here, so cancel must manage without it.
  s.cancel();
  EXPECT_FALSE(s.active());
}

}  // namespace
}  // namespace polarune::app
