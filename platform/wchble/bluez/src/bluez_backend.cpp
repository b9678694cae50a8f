/*
 * Scans for devices and opens connections through BlueZ. Each operation gets the shared bus, reads
 * a fresh snapshot of BlueZ's object tree and works on its first adapter. Scan and open then act
 * on the radio or device and read the tree again, because the objects they want may appear only
 * after that action. D-Bus errors are caught here and go to the diagnostics, while callers see
 * false, a status of 1 or a null pointer. The bus is the state shared between calls, guarded by
 * busMutex_.
 */
#include "bluez_backend.h"

#include <thread>

#include "adapter1.h"
#include "bluez_connection.h"
#include "device1.h"

namespace polarune::wchble::bluez {

namespace {

using Clock = std::chrono::steady_clock;

// How often the open checks whether BlueZ has finished discovering the services.
constexpr std::chrono::milliseconds kResolvePoll{50};

}  // namespace

// A failure here is not fatal: each later operation calls bus() again and so retries.
BluezBackend::BluezBackend(Timeouts timeouts) : timeouts_(timeouts) {
  // Reach the bus now so a missing bus is reported at start-up rather than at first use.
  (void)bus();
}

// Callers keep the returned pointer for the whole operation, so their bus stays alive even if
// another call replaces bus_ meanwhile.
std::shared_ptr<Bus> BluezBackend::bus() {
  std::lock_guard lock(busMutex_);
  if (bus_ && bus_->usable()) return bus_;
  try {
    bus_ = Bus::open();
  } catch (const sdbus::Error& error) {
    bus_.reset();
    diagnostics_->once(
        "no-bus", "cannot reach the system D-Bus (" + error.getMessage() + "); is dbus running?");
    return nullptr;
  }
  return bus_;
}

std::optional<ObjectTree> BluezBackend::readTree(Bus& bus) {
  try {
    return ObjectTree::read(bus.connection(), timeouts_.call);
  } catch (const sdbus::Error& error) {
    diagnostics_->callFailed("GetManagedObjects", error);
    return std::nullopt;
  }
}

std::optional<AdapterEntry> BluezBackend::adapterOf(const ObjectTree& tree) {
  if (tree.adapters.empty()) {
    diagnostics_->once("no-adapter",
                       "BlueZ has no Bluetooth adapter (none plugged in, or blocked: see "
                       "\"rfkill list\")");
    return std::nullopt;
  }
  return tree.adapters.front();
}

// Reports false for an unreachable bus, a failed read or a missing adapter as well as for an
// adapter that is powered off.
bool BluezBackend::radioOn() {
  auto bus = this->bus();
  if (!bus) return false;
  auto tree = readTree(*bus);
  if (!tree) return false;
  auto adapter = adapterOf(*tree);
  return adapter && adapter->powered;
}

// Blocks the caller for the whole duration. Returns 0 on success, even with nothing found, and 1
// on failure; found is emptied first, so no old results survive a failed scan.
std::uint8_t BluezBackend::scan(std::chrono::milliseconds duration, const std::string& nameFilter,
                                std::vector<FoundDevice>& found) {
  found.clear();
  auto bus = this->bus();
  if (!bus) return 1;
  bus->releaseRetired();
  auto tree = readTree(*bus);
  if (!tree) return 1;
  auto adapter = adapterOf(*tree);
  if (!adapter) return 1;
  if (!adapter->powered) {
    diagnostics_->once("powered-off", "the Bluetooth adapter " + adapter->path + " is powered off");
    return 1;
  }

  Adapter1 radio(bus->connection(), adapter->path, timeouts_.call);
  try {
    radio.setLeDiscoveryFilter();
  } catch (const sdbus::Error& error) {
    // An unfiltered scan still finds the cooler, only more slowly.
    diagnostics_->callFailed("SetDiscoveryFilter on " + adapter->path, error);
  }
  bool started = true;
  try {
    radio.startDiscovery();
  } catch (const sdbus::Error& error) {
    // Another program already scanning on this adapter serves us as well.
    if (error.getName() != "org.bluez.Error.InProgress") {
      diagnostics_->callFailed("StartDiscovery on " + adapter->path, error);
      return 1;
    }
    // Remembers that the running discovery is not ours, so that it is not stopped below.
    started = false;
  }
  std::this_thread::sleep_for(duration);
  if (started) {
    try {
      radio.stopDiscovery();
    } catch (const sdbus::Error& error) {
      // A failed stop is only reported; the devices seen so far are still collected.
      diagnostics_->callFailed("StopDiscovery on " + adapter->path, error);
    }
  }

  // The first snapshot predates the discovery, so newly seen devices are only in this one.
  tree = readTree(*bus);
  if (!tree) return 1;
  for (const auto& device : tree->devices) {
    if (device.adapter != adapter->path) continue;
    // Matches the filter anywhere in the name, with letter case counting. An empty filter lets
    // every name through.
    if (device.name.find(nameFilter) == std::string::npos) continue;
    found.push_back({device.name, device.address, device.rssi});
  }
  return 0;
}

// Connects, waits for the services and reads their layout. Once Connect has been tried, each
// failing exit must call disconnectQuietly, or the device could stay connected with no Connection
// object to close it.
std::unique_ptr<Connection> BluezBackend::open(const std::string& id) {
  auto bus = this->bus();
  if (!bus) return nullptr;
  bus->releaseRetired();
  auto tree = readTree(*bus);
  if (!tree) return nullptr;
  auto adapter = adapterOf(*tree);
  if (!adapter) return nullptr;
  auto device = tree->device(adapter->path, id);
  if (!device) {
    diagnostics_->once("unknown " + id,
                       "BlueZ does not know the device \"" + id + "\" (not seen by a recent scan)");
    return nullptr;
  }

  // Taken before Connect, so connecting and resolving share one time budget: with 10 s allowed and
  // 7 s spent connecting, 3 s remain for the services.
  const auto deadline = Clock::now() + timeouts_.connect;
  Device1 remote(bus->connection(), device->path, timeouts_.call);
  try {
    remote.connect(timeouts_.connect);
  } catch (const sdbus::Error& error) {
    // A device that is already connected is as good as one connected here, so the open goes on.
    if (error.getName() != "org.bluez.Error.AlreadyConnected") {
      diagnostics_->callFailed("Connect to " + id, error);
      // A call that timed out on this side may still succeed in BlueZ, hence the disconnect after
      // a failure.
      disconnectQuietly(*bus, device->path);
      return nullptr;
    }
  }

  // Connected is not enough: the characteristics exist on the bus only once BlueZ has
  // discovered the services.
  for (;;) {
    bool resolved = false;
    try {
      resolved = remote.servicesResolved();
    } catch (const sdbus::Error& error) {
      diagnostics_->callFailed("reading ServicesResolved of " + id, error);
      disconnectQuietly(*bus, device->path);
      return nullptr;
    }
    if (resolved) break;
    const auto now = Clock::now();
    if (now >= deadline) {
      diagnostics_->once("unresolved " + id,
                         "the services of " + id + " were not resolved within " +
                             std::to_string(timeouts_.connect.count()) + " ms; disconnected");
      disconnectQuietly(*bus, device->path);
      return nullptr;
    }
    // Never sleeps past the deadline: with 20 ms left it waits 20 ms, not the full 50.
    std::this_thread::sleep_for(std::min<Clock::duration>(kResolvePoll, deadline - now));
  }

  // The earlier snapshot may lack the GATT objects, which are needed for the layout.
  tree = readTree(*bus);
  if (!tree) {
    disconnectQuietly(*bus, device->path);
    return nullptr;
  }
  // From here on the connection object owns the link, and its destructor disconnects.
  return std::make_unique<BluezConnection>(bus, diagnostics_, timeouts_, device->path,
                                           GattLayout::of(*tree, device->path));
}

void BluezBackend::disconnectQuietly(Bus& bus, const std::string& devicePath) {
  // Undoes a half-made connection; it may well not exist, so errors say nothing new.
  try {
    Device1(bus.connection(), devicePath, timeouts_.call).disconnect();
  } catch (const sdbus::Error&) {
  }
}

}  // namespace polarune::wchble::bluez
