/*
 * Lets a test read, over D-Bus, the logs that the adapter and its devices keep. The handlers hold
 * a reference to the adapter, which must outlive this object.
 */
#include "fake_control.h"

#include "bluez_errors.h"

namespace polarune::fakebluez {

namespace {

constexpr const char* kControl = "org.polarune.FakeBluez1";

FakeDevice& deviceOf(FakeAdapter& adapter, const std::string& address) {
  FakeDevice* device = adapter.device(address);
  // An unknown address reaches the caller as a D-Bus error.
  if (!device) throw sdbus::Error(errors::kDoesNotExist, "no device " + address);
  return *device;
}

}  // namespace

FakeControl::FakeControl(sdbus::IConnection& bus, FakeAdapter& adapter)
    : object_(sdbus::createObject(bus, "/org/polarune/FakeBluez")) {
  object_->registerMethod("Calls").onInterface(kControl).implementedAs(
      [&adapter](const std::string& who) {
        // Checked first, since the adapter is not among its own devices.
        if (who == "hci0") return adapter.calls();
        return deviceOf(adapter, who).calls();
      });
  object_->registerMethod("Writes").onInterface(kControl).implementedAs(
      [&adapter](const std::string& address) { return deviceOf(adapter, address).writes(); });
  object_->finishRegistration();
}

}  // namespace polarune::fakebluez
