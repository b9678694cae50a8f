// A fixed handful of threads that run jobs in the order they were posted. The HTTP layer
// runs the endpoints here, off its event loop, since a password hash or a database round
// trip would otherwise hold up every other connection.
#pragma once

#include <condition_variable>
#include <cstddef>
#include <deque>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

namespace account {

class WorkerPool {
 public:
  explicit WorkerPool(std::size_t threads);
  ~WorkerPool();
  WorkerPool(const WorkerPool&) = delete;
  WorkerPool& operator=(const WorkerPool&) = delete;

  // Queues the job; false (and the job not taken) once the pool is closed.
  bool post(std::function<void()> job);
  // Takes no further jobs, runs the ones queued and joins the threads.
  void close();

 private:
  void work();

  std::mutex mutex_;
  std::condition_variable wake_;
  std::deque<std::function<void()>> jobs_;
  bool closed_ = false;
  std::vector<std::thread> threads_;
};

}  // namespace account
