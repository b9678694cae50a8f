/*
 * Counts deliveries in flight, so that clear can empty the callback and then wait for the count to
 * reach zero.
 */
#include "notify_gate.h"

namespace polarune::wchble::bluez {

void NotifyGate::set(NotifyFn fn) {
  std::lock_guard lock(mutex_);
  fn_ = std::move(fn);
}

void NotifyGate::clear(bool onDeliveryThread) {
  std::unique_lock lock(mutex_);
  fn_ = nullptr;
  if (!onDeliveryThread) idle_.wait(lock, [this] { return inFlight_ == 0; });
}

void NotifyGate::deliver(std::span<const std::uint8_t> bytes) {
  NotifyFn fn;
  {
    std::lock_guard lock(mutex_);
    if (!fn_) return;
    fn = fn_;
    ++inFlight_;
  }
  // The destructor lowers the count even if the callback throws; otherwise clear would wait
  // forever.
  struct Done {
    NotifyGate& gate;
    ~Done() {
      std::lock_guard lock(gate.mutex_);
      --gate.inFlight_;
      gate.idle_.notify_all();
    }
  } done{*this};
  fn(bytes);
}

}  // namespace polarune::wchble::bluez
