/*
 * Makes one blocking Get call, bounded by the caller's timeout; an error reply or an expired wait
 * leaves as sdbus::Error, not as an empty Variant.
 */
#include "dbus_properties.h"

#include "bluez_names.h"

namespace polarune::wchble::bluez {

sdbus::Variant readProperty(sdbus::IProxy& proxy, const std::string& interfaceName,
                            const std::string& propertyName, std::chrono::milliseconds timeout) {
  sdbus::Variant value;
  proxy.callMethod("Get")
      .onInterface(names::kProperties)
      .withTimeout(timeout)
      .withArguments(interfaceName, propertyName)
      .storeResultsTo(value);
  return value;
}

}  // namespace polarune::wchble::bluez
