#pragma once
// Collects the notifications the BLE layer delivers on its own thread, for tests to wait on.
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <mutex>
#include <vector>

using Frame = std::vector<std::uint8_t>;

class Inbox {
 public:
  // The C callback; the context is the Inbox.
  static void deliver(void* context, const std::uint8_t* data, std::int32_t length) {
    auto* self = static_cast<Inbox*>(context);
    std::function<void(const Frame&)> hook;
    {
      std::lock_guard lock(self->mutex_);
      self->frames_.emplace_back(data, data + length);
      hook = self->onFrame_;
    }
    if (hook) hook(Frame(data, data + length));
    self->arrived_.notify_all();
  }

  // Runs on the notification thread after each frame is stored.
  void onFrame(std::function<void(const Frame&)> hook) {
    std::lock_guard lock(mutex_);
    onFrame_ = std::move(hook);
  }

  // Waits until a frame of this kind has arrived; the deadline only guards against a hang.
  bool waitForKind(int kind) {
    std::unique_lock lock(mutex_);
    return arrived_.wait_for(lock, std::chrono::seconds(20), [&] {
      for (const auto& f : frames_) {
        if (!f.empty() && f[0] == kind) return true;
      }
      return false;
    });
  }

  std::vector<Frame> frames() {
    std::lock_guard lock(mutex_);
    return frames_;
  }

  Frame firstOfKind(int kind) {
    for (const auto& f : frames()) {
      if (!f.empty() && f[0] == kind) return f;
    }
    return {};
  }

 private:
  std::mutex mutex_;
  std::condition_variable arrived_;
  std::vector<Frame> frames_;
  std::function<void(const Frame&)> onFrame_;
};
