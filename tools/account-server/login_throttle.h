// Slows down password guessing: after a number of consecutive failed logins for one key
// (an account name or a client address), further attempts are refused for a wait that
// doubles with each failure, up to a ceiling. Time is passed in, so the rules are testable.
#pragma once

#include <chrono>
#include <cstddef>
#include <mutex>
#include <string>
#include <unordered_map>

namespace account {

class LoginThrottle {
 public:
  using Clock = std::chrono::steady_clock;

  struct Policy {
    int freeFailures = 5;               // failures allowed before any wait
    std::chrono::seconds firstWait{1};  // wait after the first counted failure
    std::chrono::seconds maxWait{300};  // the wait never grows past this
    std::size_t maxKeys = 100000;       // memory bound; old entries are dropped first
  };

  explicit LoginThrottle(Policy policy) : policy_(policy) {}

  // How long the key must still wait; zero when an attempt is allowed now.
  std::chrono::seconds waitFor(const std::string& key, Clock::time_point now);
  void recordFailure(const std::string& key, Clock::time_point now);
  void recordSuccess(const std::string& key);

 private:
  struct Entry {
    int failures = 0;
    Clock::time_point lastFailure;
  };
  std::chrono::seconds waitAfter(int failures) const;
  void prune(Clock::time_point now);

  Policy policy_;
  std::mutex mutex_;
  std::unordered_map<std::string, Entry> entries_;
};

}  // namespace account
