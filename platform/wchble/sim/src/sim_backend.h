#pragma once
// The simulated backend: the world's coolers as peripherals with service 0xAE00, notify
// characteristic 0xAE02 and write characteristic 0xAE10. One notifier thread moves the
// models' clocks in real time and delivers their frames to the subscribed callbacks, never
// while holding the backend's lock.
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <thread>

#include "coolersim/cooler.h"
#include "simworld/world.h"
#include "wchble_backend.h"

namespace polarune::wchble {

struct SimState;

class SimBackend : public Backend {
 public:
  explicit SimBackend(const polarune::sim::World& world);
  ~SimBackend() override;

  bool radioOn() override;
  std::uint8_t scan(std::chrono::milliseconds duration, const std::string& nameFilter,
                    std::vector<FoundDevice>& found) override;
  std::unique_ptr<Connection> open(const std::string& id) override;

  void setRadio(bool on);
  std::optional<coolersim::Cooler> cooler(const std::string& id);
  bool withCooler(const std::string& id, const std::function<void(coolersim::Cooler&)>& change);
  std::optional<int> nextRssi(const std::string& id);

 private:
  void run();

  std::shared_ptr<SimState> state_;
  std::thread notifier_;
};

}  // namespace polarune::wchble
