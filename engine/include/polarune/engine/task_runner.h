#pragma once
// A thread with a FIFO task queue. The engine's platform thread is one: every plug-in handler
// runs on it, and native-to-UI calls made on other threads are posted to it in order.
#include <functional>

namespace polarune::engine {

class TaskRunner {
 public:
  virtual ~TaskRunner() = default;
  // Queues a task; tasks run one at a time in the order they were posted. Safe from any thread.
  virtual void post(std::function<void()> task) = 0;
  virtual bool runsTasksOnCurrentThread() const = 0;
};

}  // namespace polarune::engine
