/*
 * Workers sleep on one condition variable and take jobs from a shared deque under the mutex.
 */
#include "worker_pool.h"

namespace account {

WorkerPool::WorkerPool(std::size_t threads) {
  threads_.reserve(threads);
  for (std::size_t i = 0; i < threads; ++i) threads_.emplace_back([this] { work(); });
}

WorkerPool::~WorkerPool() { close(); }

bool WorkerPool::post(std::function<void()> job) {
  {
    std::lock_guard lock(mutex_);
    if (closed_) return false;
    jobs_.push_back(std::move(job));
  }
  wake_.notify_one();
  return true;
}

void WorkerPool::close() {
  std::vector<std::thread> threads;
  {
    std::lock_guard lock(mutex_);
    closed_ = true;
    // Taking the threads out under the lock leaves a second close(), such as the destructor's,
    // nothing to join.
    threads.swap(threads_);
  }
  wake_.notify_all();
  for (auto& t : threads) t.join();
}

void WorkerPool::work() {
  std::unique_lock lock(mutex_);
  for (;;) {
    wake_.wait(lock, [this] { return closed_ || !jobs_.empty(); });
    if (jobs_.empty()) return;  // closed, and nothing left to run
    auto job = std::move(jobs_.front());
    jobs_.pop_front();
    // Unlocked during the job, so others can post and take jobs.
    lock.unlock();
    job();
    lock.lock();
  }
}

}  // namespace account
