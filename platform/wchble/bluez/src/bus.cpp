#include "bus.h"

#include <cstdio>

namespace polarune::wchble::bluez {

std::shared_ptr<Bus> Bus::open() {
  return std::shared_ptr<Bus>(new Bus(sdbus::createSystemBusConnection()));
}

Bus::Bus(std::unique_ptr<sdbus::IConnection> connection) : connection_(std::move(connection)) {
  // Our own thread around the blocking loop rather than enterEventLoopAsync(): when the bus
  // daemon goes away the loop throws, and on sdbus-c++'s internal thread that would end the
  // whole process. The thread touches only the connection and the shared state, never
  // `this`, and the connection only until it reports the loop ended.
  std::thread loop([connection = connection_.get(), state = loop_] {
    try {
      connection->enterEventLoop();
    } catch (const sdbus::Error& error) {
      std::printf("bluez: lost the system bus: %s\n", error.getMessage().c_str());
      std::fflush(stdout);
    }
    std::lock_guard lock(state->mutex);
    state->running = false;
    state->ended.notify_all();
  });
  loopThread_ = loop.get_id();
  loop.detach();
}

Bus::~Bus() {
  try {
    connection_->leaveEventLoop();
  } catch (const sdbus::Error&) {
    // The loop has already ended.
  }
  if (onLoopThread()) {
    // The last user let go inside a notification: the loop and a signal handler are still
    // on this very stack, so the connection and every proxy have to outlive them.
    (void)connection_.release();
    for (auto& owner : retired_) new std::shared_ptr<void>(std::move(owner));
    return;
  }
  std::unique_lock lock(loop_->mutex);
  loop_->ended.wait(lock, [this] { return !loop_->running; });
  // The retired proxies go before the connection they are registered on (member order).
}

bool Bus::usable() const {
  std::lock_guard lock(loop_->mutex);
  return loop_->running;
}

void Bus::retire(std::shared_ptr<void> proxyOwner) {
  std::lock_guard lock(retiredMutex_);
  retired_.push_back(std::move(proxyOwner));
}

void Bus::releaseRetired() {
  if (onLoopThread()) return;
  std::vector<std::shared_ptr<void>> released;
  {
    std::lock_guard lock(retiredMutex_);
    released.swap(retired_);
  }
}

}  // namespace polarune::wchble::bluez
