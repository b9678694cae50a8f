/*
 * Fetches BlueZ's objects in one call and flattens the nested path, interface and property maps
 * into four lists. Entries refer to their parent by object path, and the lookups join on those
 * paths by linear search, returning copies. A property that is absent or of an unexpected type
 * becomes a default instead of failing the read.
 */
#include "object_tree.h"

#include <cctype>
#include <map>

#include "bluez_names.h"
#include "dbus_properties.h"

namespace polarune::wchble::bluez {

namespace {

using InterfaceMap = std::map<std::string, PropertyMap>;
using ManagedObjects = std::map<sdbus::ObjectPath, InterfaceMap>;

// The cast matters because std::toupper is undefined for negative char values. "aa:0b" equals
// "AA:0B", but a different length fails at once.
bool sameAddress(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    if (std::toupper(static_cast<unsigned char>(a[i])) !=
        std::toupper(static_cast<unsigned char>(b[i])))
      return false;
  }
  return true;
}

// D-Bus object paths are a type apart from strings: read as std::string, the value would fail the
// type check and come out empty.
std::string pathValue(const PropertyMap& properties, const std::string& name) {
  return valueOr<sdbus::ObjectPath>(properties, name, sdbus::ObjectPath{});
}

}  // namespace

ObjectTree ObjectTree::read(sdbus::IConnection& bus, std::chrono::milliseconds timeout) {
  auto root = sdbus::createProxy(bus, names::kService, "/");
  ManagedObjects objects;
  root->callMethod("GetManagedObjects")
      .onInterface(names::kObjectManager)
      .withTimeout(timeout)
      .storeResultsTo(objects);

  ObjectTree tree;
  // The map iterates in text order of the paths, which the lists inherit: hci0 precedes hci1, yet
  // hci10 precedes hci2.
  for (const auto& [path, interfaces] : objects) {
    // One object can carry several interfaces; those not matched below are skipped.
    for (const auto& [interfaceName, properties] : interfaces) {
      if (interfaceName == names::kAdapter) {
        tree.adapters.push_back({path, valueOr<bool>(properties, "Powered", false)});
      } else if (interfaceName == names::kDevice) {
        std::string name = valueOr<std::string>(properties, "Alias", "");
        if (name.empty()) name = valueOr<std::string>(properties, "Name", "");
        tree.devices.push_back({path, pathValue(properties, "Adapter"),
                                valueOr<std::string>(properties, "Address", ""), std::move(name),
                                valueOr<bool>(properties, "Connected", false),
                                valueOr<bool>(properties, "ServicesResolved", false),
                                std::nullopt});
        // Left as nullopt when absent, since 0 would read as a real and very strong signal.
        const auto rssi = properties.find("RSSI");
        if (rssi != properties.end() && rssi->second.containsValueOfType<std::int16_t>()) {
          tree.devices.back().rssi = rssi->second.get<std::int16_t>();
        }
      } else if (interfaceName == names::kGattService) {
        tree.services.push_back(
            {path, pathValue(properties, "Device"), valueOr<std::string>(properties, "UUID", "")});
      } else if (interfaceName == names::kGattCharacteristic) {
        tree.characteristics.push_back(
            {path, pathValue(properties, "Service"), valueOr<std::string>(properties, "UUID", "")});
      }
    }
  }
  return tree;
}

std::optional<DeviceEntry> ObjectTree::device(std::string_view adapterPath,
                                              std::string_view address) const {
  for (const auto& device : devices) {
    // The adapter has to match too, because two adapters can each list a device with the same
    // address.
    if (device.adapter == adapterPath && sameAddress(device.address, address)) return device;
  }
  return std::nullopt;
}

std::vector<ServiceEntry> ObjectTree::servicesOf(std::string_view devicePath) const {
  std::vector<ServiceEntry> found;
  for (const auto& service : services) {
    if (service.device == devicePath) found.push_back(service);
  }
  return found;
}

std::vector<CharacteristicEntry> ObjectTree::characteristicsOf(std::string_view servicePath) const {
  std::vector<CharacteristicEntry> found;
  for (const auto& characteristic : characteristics) {
    if (characteristic.service == servicePath) found.push_back(characteristic);
  }
  return found;
}

}  // namespace polarune::wchble::bluez
