#pragma once
// Listener lists with RAII subscriptions. A Subscription cancels itself when destroyed, so a
// screen that holds its subscriptions as members stops receiving when it goes away. The
// source may be destroyed first; a subscription that outlives it is a harmless no-op.
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

namespace polarune::app {

class Subscription {
 public:
  Subscription() = default;
  explicit Subscription(std::function<void()> cancel) : cancel_(std::move(cancel)) {}
  ~Subscription() { cancel(); }
  Subscription(Subscription&& other) noexcept : cancel_(std::move(other.cancel_)) {
    other.cancel_ = nullptr;
  }
  Subscription& operator=(Subscription&& other) noexcept {
    if (this != &other) {
      cancel();
      cancel_ = std::move(other.cancel_);
      other.cancel_ = nullptr;
    }
    return *this;
  }
  Subscription(const Subscription&) = delete;
  Subscription& operator=(const Subscription&) = delete;

  void cancel() {
    if (cancel_) {
      auto c = std::move(cancel_);
      cancel_ = nullptr;
      c();
    }
  }
  bool active() const { return static_cast<bool>(cancel_); }

 private:
  std::function<void()> cancel_;
};

// Broadcast without buffering: a listener receives only what is published after it
// subscribed, in subscription order. A listener cancelled during a delivery is not called
// afterwards, one added during a delivery waits for the next publication.
template <class T>
class Broadcast {
 public:
  using Listener = std::function<void(const T&)>;

  Subscription listen(Listener listener) {
    auto entry = std::make_shared<Entry>(Entry{std::move(listener), true});
    state_->entries.push_back(entry);
    std::weak_ptr<State> weakState = state_;
    std::weak_ptr<Entry> weakEntry = entry;
    return Subscription([weakState, weakEntry] {
      auto e = weakEntry.lock();
      if (e) e->active = false;
      if (auto s = weakState.lock()) {
        std::erase_if(s->entries, [&](const auto& x) { return x == e || !x->active; });
      }
    });
  }

  void publish(const T& value) {
    auto snapshot = state_->entries;
    for (const auto& e : snapshot) {
      if (e->active) e->listener(value);
    }
  }

  std::size_t listenerCount() const { return state_->entries.size(); }

 private:
  struct Entry {
    Listener listener;
    bool active;
  };
  struct State {
    std::vector<std::shared_ptr<Entry>> entries;
  };
  std::shared_ptr<State> state_ = std::make_shared<State>();
};

}  // namespace polarune::app
