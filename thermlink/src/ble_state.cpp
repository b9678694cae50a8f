#include "ble_state.h"

#include <cstring>
#include <thread>

namespace thermlink {

void WorkerFence::enter() {
  std::lock_guard lock(mutex_);
  ++running_;
}

void WorkerFence::leave() {
  std::lock_guard lock(mutex_);
  if (--running_ == 0) idle_.notify_all();
}

void WorkerFence::waitIdle() {
  std::unique_lock lock(mutex_);
  idle_.wait(lock, [this] { return running_ == 0; });
}

BleBridgeState& BleBridge() {
  // Never destroyed: a detached worker still finishing at process exit must not find its
  // locks gone.
  static BleBridgeState* state = new BleBridgeState;
  return *state;
}

void RunDetachedWorker(std::function<void()> work) {
  WorkerFence& fence = BleBridge().workers;
  fence.enter();
  try {
    std::thread([work = std::move(work), &fence]() mutable {
      {
        std::function<void()> job = std::move(work);
        job();
      }
      fence.leave();  // the last thing the worker does in the bridge
    }).detach();
  } catch (...) {
    fence.leave();
    throw;
  }
}

std::string FieldText(const char* field, std::size_t size) {
  return std::string(field, strnlen(field, size));
}

int ClampCount(std::int32_t count, int capacity) {
  if (count < 0) return 0;
  return count > capacity ? capacity : static_cast<int>(count);
}

}  // namespace thermlink
