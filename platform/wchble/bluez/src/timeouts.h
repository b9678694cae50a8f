#pragma once
#include <chrono>

namespace polarune::wchble::bluez {

struct Timeouts {
  // Any single D-Bus call: BlueZ answers these at once unless it is stuck.
  std::chrono::milliseconds call{5000};
  // Connect plus service discovery; a cooler in range connects within a few seconds.
  std::chrono::milliseconds connect{10000};
};

}  // namespace polarune::wchble::bluez
