/*
 * Serves one opened device from a layout fixed at open: 16-bit UUIDs are looked up there and
 * turned into D-Bus object paths. Notifications pass from a characteristic's value watch through a
 * gate to the caller's function, and the gate lets that function be replaced or cut off without
 * touching the watch. The subscription map is shared state under mutex_, and entries are moved out
 * of it before they are stopped. Status 0 means success and 1 an unknown UUID or a failed D-Bus
 * call.
 */
#include "bluez_connection.h"

#include "bluez_uuid.h"
#include "device1.h"

namespace polarune::wchble::bluez {

// Keeps the order in which the tree lists the entries. A service without a 16-bit UUID is dropped
// together with its characteristics.
GattLayout GattLayout::of(const ObjectTree& tree, const std::string& devicePath) {
  GattLayout layout;
  for (const auto& service : tree.servicesOf(devicePath)) {
    auto uuid = uuid16FromText(service.uuid);
    if (!uuid) continue;
    layout.services.push_back({*uuid, service.path});
    // Creates the entry even if the service has no usable characteristics; the at() lookups in the
    // methods below rely on it and would throw otherwise.
    auto& entries = layout.characteristics[service.path];
    for (const auto& characteristic : tree.characteristicsOf(service.path)) {
      if (auto c = uuid16FromText(characteristic.uuid))
        entries.push_back({*c, characteristic.path});
    }
  }
  return layout;
}

BluezConnection::BluezConnection(std::shared_ptr<Bus> bus, std::shared_ptr<Diagnostics> diagnostics,
                                 Timeouts timeouts, std::string devicePath, GattLayout layout)
    : bus_(std::move(bus)),
      diagnostics_(std::move(diagnostics)),
      timeouts_(timeouts),
      devicePath_(std::move(devicePath)),
      layout_(std::move(layout)) {}

// Ends the subscriptions first, while the device is still connected, then disconnects. The map is
// emptied under the lock and the slow D-Bus calls follow outside it.
BluezConnection::~BluezConnection() {
  std::map<Key, Subscription> subscriptions;
  {
    std::lock_guard lock(mutex_);
    subscriptions.swap(subscriptions_);
  }
  for (auto& [key, subscription] : subscriptions) stop(std::move(subscription));
  try {
    Device1(bus_->connection(), devicePath_, timeouts_.call).disconnect();
  } catch (const sdbus::Error& error) {
    // Gone already (out of range, removed by BlueZ): nothing left to close.
    diagnostics_->callFailed("Disconnect on " + devicePath_, error);
  }
}

std::uint8_t BluezConnection::services(std::vector<std::uint16_t>& uuids) {
  uuids.clear();
  for (const auto& service : layout_.services) uuids.push_back(service.uuid);
  return 0;
}

// If several services share a UUID, the first one answers. A known service without characteristics
// gives 0 and an empty list, an unknown one gives 1.
std::uint8_t BluezConnection::characteristics(std::uint16_t service,
                                              std::vector<std::uint16_t>& uuids) {
  uuids.clear();
  for (const auto& entry : layout_.services) {
    if (entry.uuid != service) continue;
    for (const auto& characteristic : layout_.characteristics.at(entry.path))
      uuids.push_back(characteristic.uuid);
    return 0;
  }
  return 1;
}

// The pointer leads into layout_, so it is valid as long as the connection lives and layout_ is
// not changed. Null means that the pair is unknown.
const std::string* BluezConnection::characteristicPath(std::uint16_t service,
                                                       std::uint16_t characteristic) const {
  for (const auto& entry : layout_.services) {
    if (entry.uuid != service) continue;
    for (const auto& c : layout_.characteristics.at(entry.path)) {
      if (c.uuid == characteristic) return &c.path;
    }
    return nullptr;
  }
  return nullptr;
}

// An empty function ends the subscription, and ending one that does not exist counts as success.
// Otherwise the function is installed, replacing any earlier one for the same pair.
std::uint8_t BluezConnection::setNotify(std::uint16_t service, std::uint16_t characteristic,
                                        NotifyFn fn) {
  const Key key{service, characteristic};
  if (!fn) {
    Subscription subscription;
    {
      std::lock_guard lock(mutex_);
      auto it = subscriptions_.find(key);
      if (it == subscriptions_.end()) return 0;
      subscription = std::move(it->second);
      subscriptions_.erase(it);
    }
    stop(std::move(subscription));
    return 0;
  }

  const std::string* path = characteristicPath(service, characteristic);
  if (!path) return 1;
  {
    std::lock_guard lock(mutex_);
    if (auto it = subscriptions_.find(key); it != subscriptions_.end()) {
      // BlueZ is already notifying for this pair, so only the target changes and no second
      // StartNotify is sent.
      it->second.gate->set(std::move(fn));
      return 0;
    }
  }
  bus_->releaseRetired();
  Subscription subscription{
      std::make_shared<GattCharacteristic1>(bus_->connection(), *path, timeouts_.call),
      std::make_shared<NotifyGate>()};
  subscription.gate->set(std::move(fn));
  // Watching begins before StartNotify, so a value sent right after it is not missed. The handler
  // holds the gate itself rather than this connection, so it does not depend on the connection's
  // lifetime.
  subscription.characteristic->watchValue(
      [gate = subscription.gate](const std::vector<std::uint8_t>& value) { gate->deliver(value); });
  try {
    subscription.characteristic->startNotify();
  } catch (const sdbus::Error& error) {
    diagnostics_->callFailed("StartNotify on " + *path, error);
    subscription.gate->clear(bus_->onLoopThread());
    // On the bus's loop thread the characteristic is handed to the bus instead of being released
    // here.
    if (bus_->onLoopThread()) bus_->retire(std::move(subscription.characteristic));
    return 1;
  }
  // Stored only once StartNotify has succeeded, so the map holds no subscription that failed to
  // start.
  std::lock_guard lock(mutex_);
  subscriptions_[key] = std::move(subscription);
  return 0;
}

// Takes the subscription by value: callers have already removed it from the map and give up
// ownership here.
void BluezConnection::stop(Subscription subscription) {
  // Delivery stops here, whatever BlueZ answers below: a device that has gone away cannot
  // be asked to stop notifying, yet its notifications are over all the same.
  subscription.gate->clear(bus_->onLoopThread());
  try {
    subscription.characteristic->stopNotify();
  } catch (const sdbus::Error& error) {
    diagnostics_->callFailed("StopNotify on " + subscription.characteristic->path(), error);
  }
  if (bus_->onLoopThread()) bus_->retire(std::move(subscription.characteristic));
}

// Builds a proxy for this one write and drops it afterwards.
std::uint8_t BluezConnection::write(std::uint16_t service, std::uint16_t characteristic,
                                    bool withResponse, std::span<const std::uint8_t> data) {
  const std::string* path = characteristicPath(service, characteristic);
  if (!path) return 1;
  try {
    GattCharacteristic1(bus_->connection(), *path, timeouts_.call)
        .writeValue({data.begin(), data.end()}, withResponse);
  } catch (const sdbus::Error& error) {
    diagnostics_->callFailed("WriteValue on " + *path, error);
    return 1;
  }
  return 0;
}

}  // namespace polarune::wchble::bluez
