/*
 * Drives one characteristic through a single proxy: writes and notification switches go out as
 * blocking calls, while incoming values arrive as PropertiesChanged signals. Those are filtered
 * down to the Value bytes before the handler sees them.
 */
#include "gatt_characteristic1.h"

#include <map>

#include "bluez_names.h"
#include "dbus_properties.h"

namespace polarune::wchble::bluez {

GattCharacteristic1::GattCharacteristic1(sdbus::IConnection& bus, std::string path,
                                         std::chrono::milliseconds callTimeout)
    : path_(std::move(path)),
      proxy_(sdbus::createProxy(bus, names::kService, path_)),
      timeout_(callTimeout) {}

void GattCharacteristic1::watchValue(ValueHandler onValue) {
  proxy_->uponSignal("PropertiesChanged")
      .onInterface(names::kProperties)
      .call([onValue = std::move(onValue)](const std::string& interfaceName,
                                           const PropertyMap& changed,
                                           const std::vector<std::string>& /*invalidated*/) {
        // The signal carries changes of whichever interface of this object changed, so others are
        // dropped here.
        if (interfaceName != names::kGattCharacteristic) return;
        auto it = changed.find("Value");
        // A change of another property, such as Notifying, has no Value entry; asking the Variant
        // for a wrong type would throw.
        if (it == changed.end() || !it->second.containsValueOfType<std::vector<std::uint8_t>>())
          return;
        onValue(it->second.get<std::vector<std::uint8_t>>());
      });
  // sdbus-c++ activates the signal subscription only here, so the handler has to be in place
  // first.
  proxy_->finishRegistration();
}

void GattCharacteristic1::startNotify() {
  proxy_->callMethod("StartNotify").onInterface(names::kGattCharacteristic).withTimeout(timeout_);
}

void GattCharacteristic1::stopNotify() {
  proxy_->callMethod("StopNotify").onInterface(names::kGattCharacteristic).withTimeout(timeout_);
}

void GattCharacteristic1::writeValue(const std::vector<std::uint8_t>& bytes, bool withResponse) {
  const std::map<std::string, sdbus::Variant> options{
      {"type", sdbus::Variant{std::string{withResponse ? "request" : "command"}}}};
  proxy_->callMethod("WriteValue")
      .onInterface(names::kGattCharacteristic)
      .withTimeout(timeout_)
      .withArguments(bytes, options);
}

}  // namespace polarune::wchble::bluez
