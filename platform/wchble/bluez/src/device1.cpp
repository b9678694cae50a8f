/*
 * Forwards operations on one remote device as blocking D-Bus calls through a single proxy. No
 * device state is cached, so both queries ask BlueZ afresh, and a failed call reaches the caller
 * as sdbus::Error.
 */
#include "device1.h"

#include "bluez_names.h"
#include "dbus_properties.h"

namespace polarune::wchble::bluez {

Device1::Device1(sdbus::IConnection& bus, std::string path, std::chrono::milliseconds callTimeout)
    : path_(std::move(path)),
      proxy_(sdbus::createProxy(bus, names::kService, path_)),
      timeout_(callTimeout) {}

void Device1::connect(std::chrono::milliseconds timeout) {
  proxy_->callMethod("Connect").onInterface(names::kDevice).withTimeout(timeout);
}

void Device1::disconnect() {
  proxy_->callMethod("Disconnect").onInterface(names::kDevice).withTimeout(timeout_);
}

// get<bool>() throws as well if the reply holds another type.
bool Device1::connected() {
  return readProperty(*proxy_, names::kDevice, "Connected", timeout_).get<bool>();
}

bool Device1::servicesResolved() {
  return readProperty(*proxy_, names::kDevice, "ServicesResolved", timeout_).get<bool>();
}

}  // namespace polarune::wchble::bluez
