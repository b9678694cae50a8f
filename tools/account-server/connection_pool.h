// The threads the HTTP server serves connections on. The library gives each connection a
// thread for as long as it stays open (idle keep-alive waits and slowly sent requests
// included), and its own pool has a fixed handful of threads: a few idle or slow clients
// would hold them all and every other request would wait. This pool starts a thread
// whenever a connection finds none free, up to a ceiling, and keeps it for the next one.
#pragma once

#include <httplib.h>

#include <condition_variable>
#include <cstddef>
#include <deque>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

namespace account {

class ConnectionPool final : public httplib::TaskQueue {
 public:
  ConnectionPool(std::size_t initialThreads, std::size_t maxThreads);
  ~ConnectionPool() override;

  void enqueue(std::function<void()> task) override;
  // Lets the queued and running connections finish, then joins every thread.
  void shutdown() override;

  std::size_t threadCount() const;

 private:
  void work();
  void startThread();  // with mutex_ held

  const std::size_t maxThreads_;
  mutable std::mutex mutex_;
  std::condition_variable wake_;
  std::deque<std::function<void()>> tasks_;
  std::vector<std::thread> threads_;
  std::size_t idle_ = 0;
  bool stopping_ = false;
};

}  // namespace account
