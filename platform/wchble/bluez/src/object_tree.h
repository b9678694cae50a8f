#pragma once
// One snapshot of BlueZ's object tree (ObjectManager.GetManagedObjects at "/"), reduced to
// the adapters, devices, GATT services and characteristics and the few properties the
// layer reads. Plain values: it can be kept and searched on any thread.
#include <chrono>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <sdbus-c++/sdbus-c++.h>

namespace polarune::wchble::bluez {

struct AdapterEntry {
  std::string path;
  bool powered = false;
};

struct DeviceEntry {
  std::string path;
  std::string adapter;  // object path of the adapter that sees it
  std::string address;  // "AA:BB:CC:DD:EE:FF"
  std::string name;     // Alias, else Name, else empty
  bool connected = false;
  bool servicesResolved = false;
  std::optional<int> rssi;  // dBm; BlueZ has it only for devices heard while discovering
};

struct ServiceEntry {
  std::string path;
  std::string device;
  std::string uuid;  // full 128-bit text, as BlueZ gives it
};

struct CharacteristicEntry {
  std::string path;
  std::string service;
  std::string uuid;
};

struct ObjectTree {
  std::vector<AdapterEntry> adapters;  // in object-path order, so hci0 comes first
  std::vector<DeviceEntry> devices;
  std::vector<ServiceEntry> services;
  std::vector<CharacteristicEntry> characteristics;

  static ObjectTree read(sdbus::IConnection& bus, std::chrono::milliseconds timeout);

  // The device with this address (letter case ignored) on the given adapter.
  std::optional<DeviceEntry> device(std::string_view adapterPath, std::string_view address) const;
  // The services of a device, and the characteristics of a service, in object-path order.
  std::vector<ServiceEntry> servicesOf(std::string_view devicePath) const;
  std::vector<CharacteristicEntry> characteristicsOf(std::string_view servicePath) const;
};

}  // namespace polarune::wchble::bluez
