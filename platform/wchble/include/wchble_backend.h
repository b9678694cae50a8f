#pragma once
// The seam behind the WCHBLE* C functions: one backend per radio stack (BlueZ, simulated
// coolers), picked once by WCHBLEInit. The C layer keeps the handle registry and turns
// these calls into its status bytes; a backend only deals in devices and connections.
//
// Status values follow the C layer: 0 success, anything else failure.
#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace polarune::wchble {

struct FoundDevice {
  std::string name;         // at most 259 bytes are kept by the C layer
  std::string id;           // at most 99 bytes; what Backend::open takes
  std::optional<int> rssi;  // signal strength in dBm, when the backend reports one
};

// Called on the backend's own notification thread with the bytes of one notification.
using NotifyFn = std::function<void(std::span<const std::uint8_t>)>;

// One open device. Destroying it stops its notifications and disconnects; after the
// destructor returns, no callback of this connection is running or will run (unless the
// destructor runs on the notification thread itself, inside a callback).
class Connection {
 public:
  virtual ~Connection() = default;
  virtual std::uint8_t services(std::vector<std::uint16_t>& uuids) = 0;
  virtual std::uint8_t characteristics(std::uint16_t service,
                                       std::vector<std::uint16_t>& uuids) = 0;
  // A callback turns notifications of the characteristic on (replacing an earlier one); an
  // empty one turns them off, and when setNotify returns no callback for it is running or
  // will run (same exception as the destructor). Backends never call a callback while
  // holding a lock that these calls take.
  virtual std::uint8_t setNotify(std::uint16_t service, std::uint16_t characteristic,
                                 NotifyFn fn) = 0;
  virtual std::uint8_t write(std::uint16_t service, std::uint16_t characteristic, bool withResponse,
                             std::span<const std::uint8_t> data) = 0;
};

class Backend {
 public:
  virtual ~Backend() = default;
  virtual bool radioOn() = 0;
  // Blocks for `duration`, then returns every device seen whose name contains nameFilter
  // ("" for all). Status 0 also when nothing was found; non-zero when no scan could run.
  virtual std::uint8_t scan(std::chrono::milliseconds duration, const std::string& nameFilter,
                            std::vector<FoundDevice>& found) = 0;
  // Connects; nullptr on failure.
  virtual std::unique_ptr<Connection> open(const std::string& id) = 0;
};

// Defined by the BlueZ backend library (target polarune_wchble_bluez). The C layer calls it
// only when that library is part of the build (compile definition POLARUNE_HAVE_BLUEZ).
std::unique_ptr<Backend> makeBluezBackend();

// Defined by the radio-off backend library (target polarune_wchble_radio_off): the backend
// used when no radio stack is built in; it reports the radio off.
std::unique_ptr<Backend> makeRadioOffBackend();

}  // namespace polarune::wchble
