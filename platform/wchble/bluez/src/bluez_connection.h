#pragma once
// One device opened through BlueZ: its GATT layout as resolved at open, notifications by
// StartNotify and Value changes, writes by WriteValue. Closing disconnects.
#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

#include "bus.h"
#include "diagnostics.h"
#include "gatt_characteristic1.h"
#include "notify_gate.h"
#include "object_tree.h"
#include "timeouts.h"
#include "wchble_backend.h"

namespace polarune::wchble::bluez {

// A service or characteristic with a 16-bit UUID and where BlueZ serves it.
struct GattEntry {
  std::uint16_t uuid;
  std::string path;
};

struct GattLayout {
  std::vector<GattEntry> services;
  std::map<std::string, std::vector<GattEntry>> characteristics;  // by service path

  // Entries whose UUID has no 16-bit form cannot be named by callers and are left out.
  static GattLayout of(const ObjectTree& tree, const std::string& devicePath);
};

class BluezConnection : public Connection {
 public:
  BluezConnection(std::shared_ptr<Bus> bus, std::shared_ptr<Diagnostics> diagnostics,
                  Timeouts timeouts, std::string devicePath, GattLayout layout);
  ~BluezConnection() override;

  std::uint8_t services(std::vector<std::uint16_t>& uuids) override;
  std::uint8_t characteristics(std::uint16_t service, std::vector<std::uint16_t>& uuids) override;
  std::uint8_t setNotify(std::uint16_t service, std::uint16_t characteristic, NotifyFn fn) override;
  std::uint8_t write(std::uint16_t service, std::uint16_t characteristic, bool withResponse,
                     std::span<const std::uint8_t> data) override;

 private:
  struct Subscription {
    std::shared_ptr<GattCharacteristic1> characteristic;
    std::shared_ptr<NotifyGate> gate;
  };
  using Key = std::pair<std::uint16_t, std::uint16_t>;

  const std::string* characteristicPath(std::uint16_t service, std::uint16_t characteristic) const;
  void stop(Subscription subscription);

  std::shared_ptr<Bus> bus_;
  std::shared_ptr<Diagnostics> diagnostics_;
  Timeouts timeouts_;
  std::string devicePath_;
  GattLayout layout_;

  std::mutex mutex_;  // guards subscriptions_; never held across a D-Bus call
  std::map<Key, Subscription> subscriptions_;
};

}  // namespace polarune::wchble::bluez
