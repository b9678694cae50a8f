#pragma once
// org.bluez.GattCharacteristic1: one characteristic of a connected device.
#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <sdbus-c++/sdbus-c++.h>

namespace polarune::wchble::bluez {

class GattCharacteristic1 {
 public:
  using ValueHandler = std::function<void(const std::vector<std::uint8_t>&)>;

  GattCharacteristic1(sdbus::IConnection& bus, std::string path,
                      std::chrono::milliseconds callTimeout);

  const std::string& path() const { return path_; }

  // BlueZ reports each notification as a change of the Value property. The handler runs on
  // the bus connection's event-loop thread. Call once, before startNotify().
  void watchValue(ValueHandler onValue);
  void startNotify();
  void stopNotify();
  // withResponse: a write request, so a failure on the device side comes back as an error;
  // otherwise a write command.
  void writeValue(const std::vector<std::uint8_t>& bytes, bool withResponse);

 private:
  std::string path_;
  std::unique_ptr<sdbus::IProxy> proxy_;
  std::chrono::milliseconds timeout_;
};

}  // namespace polarune::wchble::bluez
