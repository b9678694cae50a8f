/*
 * Joins a simulated cooler to the D-Bus objects a client sees. object_ exists while the device is
 * on the bus, and gatt_ only while a link has its services resolved. Writes pass from the GATT
 * hooks into the cooler, and its frames go back through sendFrames(), both after a write and on
 * each tick. The link ends through closeLink(), or through vanish() when the device object goes as
 * well.
 */
#include "fake_device.h"

#include "address.h"
#include "bluez_errors.h"

namespace polarune::fakebluez {

namespace {
constexpr const char* kDevice = "org.bluez.Device1";
}

FakeDevice::FakeDevice(sdbus::IConnection& bus, std::string adapterPath, std::string address,
                       coolersim::CoolerConfig cooler, DeviceFaults faults,
                       std::function<bool()> adapterPowered)
    : bus_(bus),
      adapterPath_(std::move(adapterPath)),
      address_(std::move(address)),
      path_(devicePath(adapterPath_, address_)),
      cooler_(std::move(cooler)),
      faults_(faults),
      adapterPowered_(std::move(adapterPowered)) {}

// Members are destroyed in reverse order, so gatt_ announces its removal while object_ still
// exists.
FakeDevice::~FakeDevice() = default;

void FakeDevice::appear() {
  // Every StartDiscovery calls this, also for devices already exported.
  if (object_) return;
  object_ = sdbus::createObject(bus_, path_);
  auto& o = *object_;
  const std::string name = cooler_.config().name;
  o.registerProperty("Address").onInterface(kDevice).withGetter([this] { return address_; });
  o.registerProperty("AddressType").onInterface(kDevice).withGetter([] {
    return std::string("public");
  });
  o.registerProperty("Name").onInterface(kDevice).withGetter([name] { return name; });
  o.registerProperty("Alias").onInterface(kDevice).withGetter([name] { return name; });
  o.registerProperty("Adapter").onInterface(kDevice).withGetter(
      [this] { return sdbus::ObjectPath(adapterPath_); });
  o.registerProperty("Paired").onInterface(kDevice).withGetter([] { return false; });
  o.registerProperty("Trusted").onInterface(kDevice).withGetter([] { return false; });
  o.registerProperty("RSSI").onInterface(kDevice).withGetter(
      [this] { return static_cast<std::int16_t>(cooler_.nextRssi()); });
  o.registerProperty("UUIDs").onInterface(kDevice).withGetter(
      [] { return std::vector<std::string>{"0000ae00-0000-1000-8000-00805f9b34fb"}; });
  o.registerProperty("Connected").onInterface(kDevice).withGetter([this] { return connected_; });
  o.registerProperty("ServicesResolved").onInterface(kDevice).withGetter([this] {
    return servicesResolved_;
  });
  // Taking the Result makes the method asynchronous: connect() may keep it and leave the call
  // unanswered.
  o.registerMethod("Connect").onInterface(kDevice).implementedAs(
      [this](sdbus::Result<>&& result) { connect(std::move(result)); });
  o.registerMethod("Disconnect").onInterface(kDevice).implementedAs([this] { disconnect(); });
  o.finishRegistration();
  o.emitInterfacesAddedSignal();
}

void FakeDevice::vanish() {
  if (!object_) return;
  calls_.push_back("Removed");
  // The GATT objects go before the device above them. The link state is cleared without setLink(),
  // because the removal signal below already tells clients that the device is gone.
  gatt_.reset();
  if (connected_) cooler_.onDisconnected();
  connected_ = false;
  servicesResolved_ = false;
  object_->emitInterfacesRemovedSignal();
  object_.reset();
}

void FakeDevice::dropLink() {
  if (!connected_) return;
  calls_.push_back("LinkLost");
  closeLink();
}

void FakeDevice::connect(sdbus::Result<>&& result) {
  calls_.push_back("Connect");
  // The order decides which failure wins: with the adapter off, even a device set to stall answers
  // NotReady at once.
  if (!adapterPowered_()) {
    result.returnError(sdbus::Error(errors::kNotReady, "Resource Not Ready"));
    return;
  }
  if (cooler_.config().failOpen) {
    result.returnError(sdbus::Error(errors::kFailed, "le-connection-abort-by-local"));
    return;
  }
  if (faults_.stallConnect) {
    // The Result is kept alive but never used, so the caller waits until its own timeout.
    stalled_.push_back(std::move(result));
    return;
  }
  // Connect on an existing link succeeds without a new link or new signals.
  if (!connected_) {
    cooler_.onConnected();
    // The link is announced first with its services unresolved. ServicesResolved turns true only
    // once the FakeGatt constructor has exported the objects, so a client that reacts to it finds
    // them. With neverResolve the call still succeeds, but this second step does not happen.
    setLink(true, false);
    if (!faults_.neverResolve) {
      gatt_ = std::make_unique<FakeGatt>(
          bus_, path_,
          GattHooks{[this](const std::string& call) { calls_.push_back(call); },
                    [this](const coolersim::Bytes& bytes) {
                      const bool accepted = cooler_.receive(bytes);
                      sendFrames();
                      return accepted;
                    }});
      setLink(true, true);
    }
  }
  result.returnResults();
}

void FakeDevice::disconnect() {
  calls_.push_back("Disconnect");
  if (!connected_) throw sdbus::Error(errors::kNotConnected, "Not Connected");
  closeLink();
}

void FakeDevice::closeLink() {
  gatt_.reset();
  cooler_.onDisconnected();
  setLink(false, false);
}

void FakeDevice::setLink(bool connected, bool resolved) {
  connected_ = connected;
  servicesResolved_ = resolved;
  object_->emitPropertiesChangedSignal(kDevice, {"Connected", "ServicesResolved"});
}

void FakeDevice::tick(std::chrono::milliseconds elapsed, double cpuTemperature) {
  cooler_.setCpuTemperature(cpuTemperature);
  cooler_.advance(elapsed);
  sendFrames();
}

void FakeDevice::sendFrames() {
  for (const auto& frame : cooler_.takeFrames()) {
    // Frames that come out while there is no GATT database are dropped here, not held for the next
    // connection.
    if (gatt_) gatt_->notify(frame);
  }
}

}  // namespace polarune::fakebluez
