#pragma once
// The GATT database a fake cooler exports once its services are resolved: the cooler
// service 0xAE00 with its notify (0xAE02) and write (0xAE10) characteristics, beside a
// Device Information service and a vendor service with a 128-bit UUID, as real devices
// carry more than the one service a client looks for.
#include <cstdint>
#include <functional>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include <sdbus-c++/sdbus-c++.h>

namespace polarune::fakebluez {

using Bytes = std::vector<std::uint8_t>;

struct GattHooks {
  // "StartNotify", "StopNotify", "WriteValue request" (with the write type, when given)
  std::function<void(const std::string& call)> log;
  // A write to 0xAE10; false when the device rejects it.
  std::function<bool(const Bytes&)> write;
};

class FakeGatt {
 public:
  // Registers the objects under devicePath and announces them (InterfacesAdded).
  FakeGatt(sdbus::IConnection& bus, const std::string& devicePath, GattHooks hooks);
  // Announces their removal (InterfacesRemoved).
  ~FakeGatt();

  // One notification on 0xAE02, when a client has asked for them.
  void notify(const Bytes& frame);

 private:
  std::unique_ptr<sdbus::IObject> service(const std::string& path, const std::string& uuid,
                                          const std::string& devicePath);
  // value: what ReadValue and the Value property give.
  std::unique_ptr<sdbus::IObject> characteristic(const std::string& path, const std::string& uuid,
                                                 const std::string& servicePath,
                                                 std::vector<std::string> flags,
                                                 std::function<Bytes()> value);

  // The unique name of the client whose call is being served.
  std::string sender() const;

  sdbus::IConnection& bus_;
  GattHooks hooks_;
  // The clients that asked for notifications (their unique bus names): BlueZ keeps one
  // session per client and notifies while any is open.
  std::set<std::string> sessions_;
  Bytes value_;
  // In export order; removed in reverse, characteristics before their service.
  std::vector<std::unique_ptr<sdbus::IObject>> objects_;
  sdbus::IObject* notifyCharacteristic_ = nullptr;
};

}  // namespace polarune::fakebluez
