#pragma once
// Reading D-Bus properties with a bounded wait (sdbus-c++'s getProperty has none), and
// pulling plain values out of the property maps BlueZ sends.
#include <chrono>
#include <map>
#include <string>

#include <sdbus-c++/sdbus-c++.h>

namespace polarune::wchble::bluez {

using PropertyMap = std::map<std::string, sdbus::Variant>;

sdbus::Variant readProperty(sdbus::IProxy& proxy, const std::string& interfaceName,
                            const std::string& propertyName, std::chrono::milliseconds timeout);

// The value under `name` when it is present and of type T, else `fallback`.
template <typename T>
T valueOr(const PropertyMap& properties, const std::string& name, T fallback) {
  auto it = properties.find(name);
  if (it == properties.end() || !it->second.containsValueOfType<T>()) return fallback;
  return it->second.get<T>();
}

}  // namespace polarune::wchble::bluez
