#pragma once
// The radio as BlueZ shows it (org.bluez.Adapter1 at /org/bluez/hci0) and the devices it
// can find: one per cooler of the world.
#include <chrono>
#include <memory>
#include <string>
#include <vector>

#include <sdbus-c++/sdbus-c++.h>

#include "fake_device.h"

namespace polarune::fakebluez {

class FakeAdapter {
 public:
  static constexpr const char* kPath = "/org/bluez/hci0";

  FakeAdapter(sdbus::IConnection& bus, bool powered);

  void addDevice(std::string address, coolersim::CoolerConfig cooler, DeviceFaults faults);
  FakeDevice* device(const std::string& address);
  void tick(std::chrono::milliseconds elapsed, double cpuTemperature);
  const std::vector<std::string>& calls() const { return calls_; }

 private:
  void setPowered(bool powered);
  void startDiscovery();
  void stopDiscovery();
  void removeDevice(const sdbus::ObjectPath& path);
  void setDiscovering(bool discovering);

  sdbus::IConnection& bus_;
  std::unique_ptr<sdbus::IObject> object_;
  bool powered_;
  bool discovering_ = false;
  std::vector<std::unique_ptr<FakeDevice>> devices_;
  std::vector<std::string> calls_;
};

}  // namespace polarune::fakebluez
