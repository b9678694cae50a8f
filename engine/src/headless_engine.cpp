#include "polarune/engine/headless_engine.h"

#include <condition_variable>
#include <deque>
#include <mutex>

#include "polarune/engine/engine_core.h"

namespace polarune::engine {
namespace {

// The UI side's queue; whoever pumps it plays the UI thread.
class UiQueue {
 public:
  void push(std::function<void()> task) {
    std::lock_guard lock(mutex_);
    tasks_.push_back(std::move(task));
    ready_.notify_one();
  }
  // Takes the next task, waiting until `deadline` at most.
  std::function<void()> take(std::chrono::steady_clock::time_point deadline) {
    std::unique_lock lock(mutex_);
    ready_.wait_until(lock, deadline, [this] { return !tasks_.empty(); });
    if (tasks_.empty()) return {};
    auto task = std::move(tasks_.front());
    tasks_.pop_front();
    return task;
  }
  ~UiQueue() {
    std::deque<std::function<void()>> dropped;
    {
      std::lock_guard lock(mutex_);
      dropped.swap(tasks_);
    }
  }

 private:
  std::mutex mutex_;
  std::condition_variable ready_;
  std::deque<std::function<void()>> tasks_;
};

}  // namespace

struct HeadlessEngine::Impl {
  UiQueue ui;  // declared first: it outlives the core, whose poster points at it
  EngineCore core{[this](std::function<void()> task) { ui.push(std::move(task)); }};
};

HeadlessEngine::HeadlessEngine() : impl_(std::make_unique<Impl>()) {}

HeadlessEngine::~HeadlessEngine() { impl_->core.shutdown(); }

BinaryMessenger* HeadlessEngine::uiMessenger() { return impl_->core.uiMessenger(); }

TaskRunner* HeadlessEngine::platformTaskRunner() { return impl_->core.platformTaskRunner(); }

PolarunePluginRegistrarRef HeadlessEngine::registrarFor(const std::string& pluginName) {
  return impl_->core.registrarFor(pluginName);
}

bool HeadlessEngine::runUiTasksUntil(const std::function<bool()>& done,
                                     std::chrono::milliseconds timeout) {
  const auto deadline = std::chrono::steady_clock::now() + timeout;
  while (!done()) {
    auto task = impl_->ui.take(deadline);
    if (!task) return done();
    task();
  }
  return true;
}

void HeadlessEngine::runPendingUiTasks() {
  // Only what is queued now: tasks that these tasks queue wait for the next call.
  std::deque<std::function<void()>> now;
  for (;;) {
    auto task = impl_->ui.take(std::chrono::steady_clock::now());
    if (!task) break;
    now.push_back(std::move(task));
  }
  for (auto& task : now) task();
}

void HeadlessEngine::drainPlatformThread() {
  impl_->core.runOnPlatformThreadAndWait([] {});
}

}  // namespace polarune::engine
