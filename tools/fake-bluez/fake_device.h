#pragma once
// One remote device as BlueZ shows it (org.bluez.Device1), with a simulated cooler behind
// it. It appears on the bus when a discovery finds it, exports its GATT database when a
// connection resolves its services, and keeps a log of the calls it received.
#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <sdbus-c++/sdbus-c++.h>

#include "coolersim/cooler.h"
#include "fake_gatt.h"

namespace polarune::fakebluez {

struct DeviceFaults {
  bool neverResolve = false;  // connects, but its services never resolve
  bool stallConnect = false;  // Connect never answers
};

class FakeDevice {
 public:
  FakeDevice(sdbus::IConnection& bus, std::string adapterPath, std::string address,
             coolersim::CoolerConfig cooler, DeviceFaults faults,
             std::function<bool()> adapterPowered);
  ~FakeDevice();

  const std::string& address() const { return address_; }
  const std::string& path() const { return path_; }
  bool onBus() const { return object_ != nullptr; }

  // Discovery found it: the device object appears (InterfacesAdded).
  void appear();
  // Gone from BlueZ's tree (RemoveDevice, or out of range): its objects are removed
  // (InterfacesRemoved) and the link, if any, is dropped.
  void vanish();
  // The link drops (adapter powered off).
  void dropLink();

  // Moves the cooler's clock and sends the frames it produced.
  void tick(std::chrono::milliseconds elapsed, double cpuTemperature);

  const std::vector<std::string>& calls() const { return calls_; }
  const std::vector<coolersim::Bytes>& writes() const { return cooler_.commandLog(); }

 private:
  void connect(sdbus::Result<>&& result);
  void disconnect();
  void closeLink();
  void setLink(bool connected, bool resolved);
  void sendFrames();

  sdbus::IConnection& bus_;
  std::string adapterPath_;
  std::string address_;
  std::string path_;
  coolersim::Cooler cooler_;
  DeviceFaults faults_;
  std::function<bool()> adapterPowered_;

  std::unique_ptr<sdbus::IObject> object_;
  std::unique_ptr<FakeGatt> gatt_;
  bool connected_ = false;
  bool servicesResolved_ = false;
  std::vector<sdbus::Result<>> stalled_;  // Connect calls never answered
  std::vector<std::string> calls_;
};

}  // namespace polarune::fakebluez
