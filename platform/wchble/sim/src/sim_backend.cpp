/*
 * Simulates coolers behind the backend interface, with one notifier thread that advances the
 * models and delivers their frames. A write feeds the model under the shared mutex, route copies
 * the resulting frames into the queue of each listening link, and the notifier hands them to the
 * callbacks with the mutex released. Connections share the state with the backend, and switching
 * off or closing a link waits until its running callback has returned.
 */
#include "sim_backend.h"

#include <algorithm>
#include <deque>
#include <list>
#include <utility>

#include "gatt_uuids.h"

namespace polarune::wchble {
namespace {
using Clock = std::chrono::steady_clock;
// How often the notifier looks at the clocks when no write wakes it.
constexpr auto kTickPeriod = std::chrono::milliseconds{100};
}  // namespace

// One cooler, shared by its connections: the model hears onConnected when openCount goes from 0 to
// 1 and onDisconnected when it returns to 0.
struct SimDevice {
  explicit SimDevice(coolersim::CoolerConfig config) : model(std::move(config)) {}
  coolersim::Cooler model;
  int openCount = 0;
};

// The notification side of one connection: its callback and the frames still owed to it, guarded
// by SimState's mutex.
struct SimLink {
  std::shared_ptr<SimDevice> device;
  NotifyFn notify;
  std::deque<coolersim::Bytes> pending;
};

struct SimState {
  std::mutex mutex;
  std::condition_variable wake;       // a write left answers to deliver, or shutdown
  std::condition_variable delivered;  // a callback returned
  bool stopping = false;
  bool radio = true;
  std::vector<std::shared_ptr<SimDevice>> devices;
  std::list<std::shared_ptr<SimLink>> links;
  // The link whose callback is running right now with the mutex released, else null.
  const SimLink* delivering = nullptr;
  std::thread::id notifierId;

  // Caller holds the mutex.
  void route(SimDevice& device) {
    // Frames taken while no link listens are dropped; a callback set later does not receive them.
    auto frames = device.model.takeFrames();
    if (frames.empty()) return;
    for (const auto& link : links) {
      if (link->device.get() == &device && link->notify) {
        link->pending.insert(link->pending.end(), frames.begin(), frames.end());
      }
    }
  }

  // Caller holds `lock`. Returns once no callback of `link` runs on another thread.
  void waitForDelivery(std::unique_lock<std::mutex>& lock, const SimLink* link) {
    // On the notifier thread the wait could not end: delivering is reset only after the callback
    // that led here returns.
    if (std::this_thread::get_id() == notifierId) return;
    delivered.wait(lock, [&] { return delivering != link; });
  }

  // Caller holds the mutex.
  std::shared_ptr<SimDevice> find(const std::string& id) {
    for (auto& d : devices) {
      if (d->model.config().id == id) return d;
    }
    return nullptr;
  }
};

namespace {

class SimConnection : public Connection {
 public:
  SimConnection(std::shared_ptr<SimState> state, std::shared_ptr<SimDevice> device)
      : state_(std::move(state)), link_(std::make_shared<SimLink>()) {
    link_->device = std::move(device);
    std::lock_guard lock(state_->mutex);
    if (link_->device->openCount++ == 0) link_->device->model.onConnected();
    state_->links.push_back(link_);
  }

  ~SimConnection() override {
    std::unique_lock lock(state_->mutex);
    // Detached before the wait, which releases the mutex: the notifier may go on meanwhile and
    // must find nothing more to deliver here.
    state_->links.remove(link_);
    link_->notify = nullptr;
    link_->pending.clear();
    if (--link_->device->openCount == 0) link_->device->model.onDisconnected();
    state_->waitForDelivery(lock, link_.get());
  }

  std::uint8_t services(std::vector<std::uint16_t>& uuids) override {
    uuids = {kGenericAccessService, kCoolerService};
    return 0;
  }

  std::uint8_t characteristics(std::uint16_t service, std::vector<std::uint16_t>& uuids) override {
    if (service == kCoolerService) {
      uuids = {kNotifyCharacteristic, kWriteCharacteristic};
    } else if (service == kGenericAccessService) {
      uuids = {kDeviceNameCharacteristic};
    } else {
      return 1;
    }
    return 0;
  }

  std::uint8_t setNotify(std::uint16_t service, std::uint16_t characteristic,
                         NotifyFn fn) override {
    if (service != kCoolerService || characteristic != kNotifyCharacteristic) return 1;
    std::unique_lock lock(state_->mutex);
    const bool off = !fn;
    link_->notify = std::move(fn);
    if (off) {
      // Without this, frames queued for the old callback would reach one registered later.
      link_->pending.clear();
      state_->waitForDelivery(lock, link_.get());
    }
    return 0;
  }

  std::uint8_t write(std::uint16_t service, std::uint16_t characteristic, bool /*withResponse*/,
                     std::span<const std::uint8_t> data) override {
    if (service != kCoolerService || characteristic != kWriteCharacteristic) return 1;
    std::lock_guard lock(state_->mutex);
    if (!link_->device->model.receive(data)) return 1;
    // Only queues the answers; the callback runs on the notifier thread, not inside this call.
    state_->route(*link_->device);
    state_->wake.notify_all();
    return 0;
  }

 private:
  // Keeps the mutex and lists alive if the backend goes first.
  std::shared_ptr<SimState> state_;
  std::shared_ptr<SimLink> link_;
};

}  // namespace

SimBackend::SimBackend(const polarune::sim::World& world) : state_(std::make_shared<SimState>()) {
  state_->radio = world.radio;
  for (const auto& c : world.coolers) {
    state_->devices.push_back(std::make_shared<SimDevice>(c));
  }
  // Started last, once the device list it walks is complete.
  notifier_ = std::thread([this] { run(); });
}

SimBackend::~SimBackend() {
  {
    std::lock_guard lock(state_->mutex);
    // Set under the mutex so the notifier cannot miss it between testing its condition and going
    // to sleep.
    state_->stopping = true;
  }
  state_->wake.notify_all();
  notifier_.join();
}

bool SimBackend::radioOn() {
  std::lock_guard lock(state_->mutex);
  return state_->radio;
}

void SimBackend::setRadio(bool on) {
  std::lock_guard lock(state_->mutex);
  state_->radio = on;
}

std::uint8_t SimBackend::scan(std::chrono::milliseconds duration, const std::string& nameFilter,
                              std::vector<FoundDevice>& found) {
  found.clear();
  if (!radioOn()) return 1;
  std::this_thread::sleep_for(duration);
  std::lock_guard lock(state_->mutex);
  // Checked again because the radio can be switched off during the unlocked sleep.
  if (!state_->radio) return 1;
  for (const auto& d : state_->devices) {
    const auto& c = d->model.config();
    // Each scan hears the cooler at its world's next signal strength.
    if (c.name.find(nameFilter) != std::string::npos) {
      found.push_back({c.name, c.id, d->model.nextRssi()});
    }
  }
  return 0;
}

std::unique_ptr<Connection> SimBackend::open(const std::string& id) {
  std::shared_ptr<SimDevice> device;
  {
    std::lock_guard lock(state_->mutex);
    if (!state_->radio) return nullptr;
    device = state_->find(id);
    if (!device || device->model.config().failOpen) return nullptr;
  }
  // Built after the lock is released: the SimConnection constructor takes the same non-recursive
  // mutex.
  return std::make_unique<SimConnection>(state_, std::move(device));
}

std::optional<coolersim::Cooler> SimBackend::cooler(const std::string& id) {
  std::lock_guard lock(state_->mutex);
  auto d = state_->find(id);
  if (!d) return std::nullopt;
  return d->model;
}

bool SimBackend::withCooler(const std::string& id,
                            const std::function<void(coolersim::Cooler&)>& change) {
  std::lock_guard lock(state_->mutex);
  auto d = state_->find(id);
  if (!d) return false;
  change(d->model);
  // Frames the change produced are queued at once instead of at the next tick.
  state_->route(*d);
  state_->wake.notify_all();
  return true;
}

std::optional<int> SimBackend::nextRssi(const std::string& id) {
  std::lock_guard lock(state_->mutex);
  auto d = state_->find(id);
  if (!d) return std::nullopt;
  return d->model.nextRssi();
}

void SimBackend::run() {
  SimState& s = *state_;
  std::unique_lock lock(s.mutex);
  s.notifierId = std::this_thread::get_id();
  auto advancedTo = Clock::now();
  while (!s.stopping) {
    // The CPU reading comes from the world, which has a lock of its own: never taken inside ours.
    lock.unlock();
    const double cpu = polarune::sim::currentCpuTemperature().value_or(45.0);
    lock.lock();

    const auto steps =
        std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - advancedTo);
    // Moves on by the whole milliseconds only, so the remainder is kept: of 100.7 ms, 100 are
    // simulated now and 0.7 counts towards the next step.
    advancedTo += steps;
    for (auto& d : s.devices) {
      d->model.setCpuTemperature(cpu);
      d->model.advance(steps);
      s.route(*d);
    }

    // One frame per listening link per round, unlocked, so a callback may call back into the
    // layer; a link switched off or closed meanwhile gets nothing more.
    for (bool delivered = true; delivered && !s.stopping;) {
      delivered = false;
      // A copy, since connections may open or close while the mutex is released; the shared
      // pointers keep closed links valid.
      const std::vector<std::shared_ptr<SimLink>> round(s.links.begin(), s.links.end());
      for (const auto& link : round) {
        if (!link->notify || link->pending.empty() || s.stopping) continue;
        const coolersim::Bytes frame = std::move(link->pending.front());
        link->pending.pop_front();
        // Copied because setNotify may replace the link's callback while this one runs.
        const NotifyFn notify = link->notify;
        // Set before unlocking and reset after relocking, so a thread in waitForDelivery cannot
        // miss a callback under way.
        s.delivering = link.get();
        lock.unlock();
        notify(frame);
        lock.lock();
        s.delivering = nullptr;
        s.delivered.notify_all();
        delivered = true;
      }
    }
    // The condition is tested before sleeping too, so frames already queued do not wait out the
    // tick.
    s.wake.wait_for(lock, kTickPeriod, [&] {
      if (s.stopping) return true;
      return std::any_of(s.links.begin(), s.links.end(),
                         [](const auto& l) { return l->notify && !l->pending.empty(); });
    });
  }
}

}  // namespace polarune::wchble
