/*
 * Exports the adapter object on D-Bus and passes its state changes on to the devices it owns.
 * Devices are added off the bus; StartDiscovery makes them appear, RemoveDevice takes them off
 * again, and powering off drops their links. Incoming calls are logged before they are checked, so
 * calls() also shows the ones that were refused.
 */
#include "fake_adapter.h"

#include <map>

#include "bluez_errors.h"

namespace polarune::fakebluez {

namespace {
constexpr const char* kAdapter = "org.bluez.Adapter1";
}

FakeAdapter::FakeAdapter(sdbus::IConnection& bus, bool powered)
    : bus_(bus), object_(sdbus::createObject(bus, kPath)), powered_(powered) {
  auto& o = *object_;
  o.registerProperty("Address").onInterface(kAdapter).withGetter(
      [] { return std::string("00:1A:7D:DA:71:13"); });
  o.registerProperty("Name").onInterface(kAdapter).withGetter(
      [] { return std::string("fake-bluez"); });
  o.registerProperty("Alias").onInterface(kAdapter).withGetter(
      [] { return std::string("fake-bluez"); });
  o.registerProperty("Powered")
      .onInterface(kAdapter)
      .withGetter([this] { return powered_; })
      .withSetter([this](const bool& on) { setPowered(on); });
  o.registerProperty("Discovering").onInterface(kAdapter).withGetter([this] {
    return discovering_;
  });
  o.registerMethod("StartDiscovery").onInterface(kAdapter).implementedAs([this] {
    startDiscovery();
  });
  o.registerMethod("StopDiscovery").onInterface(kAdapter).implementedAs([this] {
    stopDiscovery();
  });
  o.registerMethod("SetDiscoveryFilter")
      .onInterface(kAdapter)
      .implementedAs([this](const std::map<std::string, sdbus::Variant>& filter) {
        std::string call = "SetDiscoveryFilter";
        // The filter is only logged and does not narrow discovery. The map is sorted by key, so
        // the text does not depend on the client's order: Transport "le" and a numeric RSSI give
        // "SetDiscoveryFilter RSSI Transport=le".
        for (const auto& [key, value] : filter) {
          call += " " + key;
          if (value.containsValueOfType<std::string>()) call += "=" + value.get<std::string>();
        }
        calls_.push_back(call);
      });
  o.registerMethod("RemoveDevice")
      .onInterface(kAdapter)
      .implementedAs([this](const sdbus::ObjectPath& path) { removeDevice(path); });
  o.finishRegistration();
}

void FakeAdapter::addDevice(std::string address, coolersim::CoolerConfig cooler,
                            DeviceFaults faults) {
  // The device gets a function rather than a copy of the flag, so each Connect sees the power
  // state of that moment. It captures this adapter, which owns the device.
  devices_.push_back(std::make_unique<FakeDevice>(
      bus_, kPath, std::move(address), std::move(cooler), faults, [this] { return powered_; }));
}

FakeDevice* FakeAdapter::device(const std::string& address) {
  for (auto& device : devices_) {
    if (device->address() == address) return device.get();
  }
  return nullptr;
}

void FakeAdapter::tick(std::chrono::milliseconds elapsed, double cpuTemperature) {
  for (auto& device : devices_) device->tick(elapsed, cpuTemperature);
}

void FakeAdapter::setPowered(bool powered) {
  calls_.push_back(powered ? "Powered=true" : "Powered=false");
  // Setting the present value again is logged but sends no signal and leaves the links alone.
  if (powered == powered_) return;
  powered_ = powered;
  if (!powered) {
    // Powering off ends discovery and every link.
    for (auto& device : devices_) device->dropLink();
    discovering_ = false;
  }
  object_->emitPropertiesChangedSignal(kAdapter, {"Powered", "Discovering"});
}

void FakeAdapter::startDiscovery() {
  calls_.push_back("StartDiscovery");
  if (!powered_) throw sdbus::Error(errors::kNotReady, "Resource Not Ready");
  if (discovering_) throw sdbus::Error(errors::kInProgress, "Operation already in progress");
  // Clients hear of Discovering before the devices are announced. A device already on the bus
  // ignores appear(), while one removed earlier comes back.
  setDiscovering(true);
  // Every cooler is in range and advertising, so the first discovery finds them all.
  for (auto& device : devices_) device->appear();
}

void FakeAdapter::stopDiscovery() {
  calls_.push_back("StopDiscovery");
  if (!discovering_) throw sdbus::Error(errors::kFailed, "No discovery started");
  setDiscovering(false);
}

void FakeAdapter::setDiscovering(bool discovering) {
  discovering_ = discovering;
  object_->emitPropertiesChangedSignal(kAdapter, {"Discovering"});
}

void FakeAdapter::removeDevice(const sdbus::ObjectPath& path) {
  calls_.push_back("RemoveDevice " + path);
  for (auto& device : devices_) {
    // A removed device stays in devices_ so that it can be found again; the onBus() check makes a
    // second removal answer DoesNotExist.
    if (device->path() == path && device->onBus()) {
      device->vanish();
      return;
    }
  }
  throw sdbus::Error(errors::kDoesNotExist, "Does Not Exist");
}

}  // namespace polarune::fakebluez
