#pragma once
// The engine's platform thread: one std::thread draining a FIFO queue.
#include <atomic>
#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>
#include <thread>

#include "polarune/engine/task_runner.h"

namespace polarune::engine::detail {

class PlatformThread final : public TaskRunner {
 public:
  PlatformThread();
  ~PlatformThread() override;  // stops

  // Dropped without running once the thread has stopped.
  void post(std::function<void()> task) override;
  bool runsTasksOnCurrentThread() const override;

  void runAndWait(std::function<void()> task);
  // Runs what is running to its end, drops the rest and joins. Idempotent; never from the
  // platform thread itself.
  void stop();

 private:
  void loop();

  std::mutex mutex_;
  std::condition_variable wake_;
  std::deque<std::function<void()>> queue_;
  bool stopping_ = false;
  // Read from any thread while stop() may be joining, so kept apart from thread_.
  std::atomic<std::thread::id> id_{};
  std::thread thread_;
};

}  // namespace polarune::engine::detail
