#pragma once
// The BLE layer on BlueZ: the system's Bluetooth stack, reached over the system D-Bus.
#include <memory>
#include <mutex>

#include "bus.h"
#include "diagnostics.h"
#include "object_tree.h"
#include "timeouts.h"
#include "wchble_backend.h"

namespace polarune::wchble::bluez {

class BluezBackend : public Backend {
 public:
  explicit BluezBackend(Timeouts timeouts);

  bool radioOn() override;
  std::uint8_t scan(std::chrono::milliseconds duration, const std::string& nameFilter,
                    std::vector<FoundDevice>& found) override;
  std::unique_ptr<Connection> open(const std::string& id) override;

 private:
  // The bus, opened again when it was never reached or has broken; nullptr (and a
  // diagnostic, once) when it cannot be reached.
  std::shared_ptr<Bus> bus();
  std::optional<ObjectTree> readTree(Bus& bus);
  // The adapter the layer uses: BlueZ's first (hci0 on most machines).
  std::optional<AdapterEntry> adapterOf(const ObjectTree& tree);
  void disconnectQuietly(Bus& bus, const std::string& devicePath);

  Timeouts timeouts_;
  std::shared_ptr<Diagnostics> diagnostics_ = std::make_shared<Diagnostics>();
  std::mutex busMutex_;
  std::shared_ptr<Bus> bus_;
};

}  // namespace polarune::wchble::bluez
