#pragma once
// A private message bus with a system-bus-like policy, run by a real dbus-daemon child, for
// tests that stand in for BlueZ.
#include <filesystem>
#include <memory>
#include <string>

#include "child_process.h"

namespace polarune::testing {

class PrivateBus {
 public:
  enum class Policy {
    Open,         // anyone may own names and call anyone
    RefuseBluez,  // like a system bus that does not let this user talk to org.bluez
  };
  explicit PrivateBus(Policy policy = Policy::Open);
  ~PrivateBus();

  const std::string& address() const { return address_; }

 private:
  std::filesystem::path dir_;
  std::unique_ptr<ChildProcess> daemon_;
  std::string address_;
};

}  // namespace polarune::testing
