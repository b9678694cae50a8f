#pragma once
// Hands notifications to a callback that another thread may switch off at any time. Once
// clear() returns, the callback is not running and will not run again, yet no lock is held
// while it runs, so a callback may itself take locks its owner holds while clearing.
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <span>

#include "wchble_backend.h"

namespace polarune::wchble::bluez {

class NotifyGate {
 public:
  void set(NotifyFn fn);
  // Waits for a delivery in progress, unless called from within that delivery.
  void clear(bool onDeliveryThread);
  void deliver(std::span<const std::uint8_t> bytes);

 private:
  std::mutex mutex_;
  std::condition_variable idle_;
  NotifyFn fn_;
  int inFlight_ = 0;
};

}  // namespace polarune::wchble::bluez
