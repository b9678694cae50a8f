#include "platform_thread.h"

#include <pthread.h>
#include <sched.h>

#include <future>
#include <memory>

namespace polarune::engine::detail {

PlatformThread::PlatformThread() : thread_([this] { loop(); }) {}

PlatformThread::~PlatformThread() { stop(); }

void PlatformThread::post(std::function<void()> task) {
  bool queued = false;
  {
    std::lock_guard lock(mutex_);
    if (!stopping_) {
      queue_.push_back(std::move(task));
      queued = true;
    }
  }
  // Woken once the lock is free: woken under it, the thread would wake only to sleep again
  // on the lock, two switches for every task. (A poster on another thread must be done before
  // this object goes, for the lock as much as for the condition variable.)
  if (queued) wake_.notify_one();
  // A task not queued is dropped here, outside the lock: its destructor may post again.
}

bool PlatformThread::runsTasksOnCurrentThread() const {
  return std::this_thread::get_id() == id_.load();
}

void PlatformThread::runAndWait(std::function<void()> task) {
  if (runsTasksOnCurrentThread()) {
    task();
    return;
  }
  auto ran = std::make_shared<std::promise<void>>();
  std::future<void> done = ran->get_future();
  post([&task, ran] {
    task();
    ran->set_value();
  });
  done.wait();  // a dropped task breaks the promise, which also ends the wait
}

void PlatformThread::stop() {
  std::deque<std::function<void()>> dropped;
  {
    std::lock_guard lock(mutex_);
    stopping_ = true;
    wake_.notify_one();
  }
  if (thread_.joinable()) thread_.join();
  id_ = std::thread::id();  // a later thread may be given the same id
  {
    std::lock_guard lock(mutex_);
    dropped.swap(queue_);
  }
  // Destroying dropped tasks may post again; stopping_ makes those posts drop too.
  while (!dropped.empty()) dropped.pop_front();
}

void PlatformThread::loop() {
  id_ = std::this_thread::get_id();
#ifdef SCHED_BATCH
  // A batch thread, woken by a post, waits for the poster to go back to sleep (a few
  // microseconds) instead of taking its processor from it: one switch per hand-over, not two.
  // Nothing it runs is in a hurry at that scale.
  const sched_param batch{};
  pthread_setschedparam(pthread_self(), SCHED_BATCH, &batch);
#endif
  for (;;) {
    std::function<void()> task;
    {
      std::unique_lock lock(mutex_);
      wake_.wait(lock, [this] { return stopping_ || !queue_.empty(); });
      if (stopping_) return;
      task = std::move(queue_.front());
      queue_.pop_front();
    }
    task();
  }
}

}  // namespace polarune::engine::detail
