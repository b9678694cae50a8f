#include "connection_pool.h"

#include <algorithm>

namespace account {

ConnectionPool::ConnectionPool(std::size_t initialThreads, std::size_t maxThreads)
    : maxThreads_(std::max<std::size_t>(1, maxThreads)) {
  std::lock_guard lock(mutex_);
  while (threads_.size() < std::min(initialThreads, maxThreads_)) startThread();
}

ConnectionPool::~ConnectionPool() { shutdown(); }

void ConnectionPool::startThread() {
  threads_.emplace_back([this] { work(); });
}

void ConnectionPool::enqueue(std::function<void()> task) {
  {
    std::lock_guard lock(mutex_);
    tasks_.push_back(std::move(task));
    // Every queued connection needs a thread of its own: a waiting one would wait for as
    // long as the connections being served stay open.
    if (tasks_.size() > idle_ && threads_.size() < maxThreads_) startThread();
  }
  wake_.notify_one();
}

void ConnectionPool::work() {
  std::unique_lock lock(mutex_);
  for (;;) {
    ++idle_;
    wake_.wait(lock, [this] { return stopping_ || !tasks_.empty(); });
    --idle_;
    if (tasks_.empty()) return;  // stopping, and nothing left to serve
    auto task = std::move(tasks_.front());
    tasks_.pop_front();
    lock.unlock();
    task();
    lock.lock();
  }
}

void ConnectionPool::shutdown() {
  std::vector<std::thread> threads;
  {
    std::lock_guard lock(mutex_);
    stopping_ = true;
    threads.swap(threads_);
  }
  wake_.notify_all();
  for (auto& t : threads) t.join();
}

std::size_t ConnectionPool::threadCount() const {
  std::lock_guard lock(mutex_);
  return threads_.size();
}

}  // namespace account
