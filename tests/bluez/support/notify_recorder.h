#pragma once
// A WCHBLE notification callback that keeps what it receives, for tests to wait on.
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

namespace polarune::testing {

class NotifyRecorder {
 public:
  using Frame = std::vector<std::uint8_t>;

  // Pass as the callback with the recorder as context.
  static void callback(void* context, const std::uint8_t* data, std::int32_t length) {
    auto* self = static_cast<NotifyRecorder*>(context);
    std::lock_guard lock(self->mutex_);
    self->frames_.emplace_back(data, data + length);
    self->threads_.push_back(std::this_thread::get_id());
    self->arrived_.notify_all();
  }

  // Waits (at most `wait`) for a frame that `match` accepts; true when one has arrived.
  bool waitFor(const std::function<bool(const Frame&)>& match,
               std::chrono::milliseconds wait = std::chrono::seconds(10)) {
    std::unique_lock lock(mutex_);
    return arrived_.wait_for(lock, wait, [&] {
      for (const auto& f : frames_) {
        if (match(f)) return true;
      }
      return false;
    });
  }

  std::vector<Frame> frames() {
    std::lock_guard lock(mutex_);
    return frames_;
  }
  std::vector<std::thread::id> threads() {
    std::lock_guard lock(mutex_);
    return threads_;
  }

 private:
  std::mutex mutex_;
  std::condition_variable arrived_;
  std::vector<Frame> frames_;
  std::vector<std::thread::id> threads_;
};

}  // namespace polarune::testing
