#pragma once
// The fake-bluez program running on a private bus, and the test's side of it: its call logs,
// the bytes its coolers received, and BlueZ's own calls a user or the system would make
// (powering the adapter, removing a device).
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include <sdbus-c++/sdbus-c++.h>

#include "child_process.h"
#include "private_bus.h"

namespace polarune::testing {

class FakeBluez {
 public:
  // Starts fake-bluez with the demo world and these extra options; returns once it owns
  // org.bluez.
  FakeBluez(const PrivateBus& bus, std::vector<std::string> options = {});

  // The calls "hci0" or a device received, in order.
  std::vector<std::string> calls(const std::string& who);
  std::vector<std::vector<std::uint8_t>> writes(const std::string& address);
  void setPowered(bool on);
  // Adapter1.RemoveDevice: the device's objects leave the bus (InterfacesRemoved).
  void removeDevice(const std::string& address);
  // This test's own bus connection subscribes to the cooler's status notifications, as a
  // second program watching the same cooler would.
  void watchAsAnotherClient(const std::string& address);
  // The Notifying property of the cooler's notify characteristic.
  bool notifying(const std::string& address);
  void stop() { process_->stop(); }

 private:
  std::unique_ptr<sdbus::IConnection> connection_;
  std::unique_ptr<ChildProcess> process_;
};

// The demo world's coolers, as fake-bluez shows them.
inline const std::string kX1 = "AA:BB:CC:DD:EE:01";       // "Polarune-X1", new protocol
inline const std::string kS2 = "AA:BB:CC:DD:EE:02";       // "Polarune-S2"
inline const std::string kClassic = "AA:BB:CC:DD:EE:03";  // "Polarune-Classic", old protocol

}  // namespace polarune::testing
