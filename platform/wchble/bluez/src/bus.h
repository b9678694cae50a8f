#pragma once
// The backend's connection to the system bus and the thread that serves it: signal handlers
// (the notifications) run on that thread, and calls from other threads get their replies
// through it. Shared by the backend and its open connections, so either may outlive the
// other.
#include <condition_variable>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#include <sdbus-c++/sdbus-c++.h>

namespace polarune::wchble::bluez {

class Bus {
 public:
  // Opens the system bus (DBUS_SYSTEM_BUS_ADDRESS, when set, says where it is) and starts
  // the event-loop thread. Throws sdbus::Error when the bus cannot be reached.
  static std::shared_ptr<Bus> open();
  ~Bus();
  Bus(const Bus&) = delete;
  Bus& operator=(const Bus&) = delete;

  sdbus::IConnection& connection() { return *connection_; }
  // False once the connection broke (the bus daemon went away); a new Bus is needed then.
  bool usable() const;
  bool onLoopThread() const { return std::this_thread::get_id() == loopThread_; }

  // A D-Bus proxy must not be destroyed inside its own signal handler; one released on the
  // loop thread is kept here until a later call from another thread, or the end.
  void retire(std::shared_ptr<void> proxyOwner);
  void releaseRetired();

 private:
  explicit Bus(std::unique_ptr<sdbus::IConnection> connection);

  // Shared with the loop thread, which is detached: the backend lives as long as the
  // process, and a joinable thread nobody joins would be reported as leaked.
  struct LoopState {
    std::mutex mutex;
    std::condition_variable ended;
    bool running = true;
  };

  std::unique_ptr<sdbus::IConnection> connection_;
  std::shared_ptr<LoopState> loop_ = std::make_shared<LoopState>();
  std::thread::id loopThread_;
  std::mutex retiredMutex_;
  std::vector<std::shared_ptr<void>> retired_;
};

}  // namespace polarune::wchble::bluez
