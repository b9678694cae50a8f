// Slows down password guessing: after a number of consecutive failed logins for one key
// (an account name or a client address), further attempts are refused for a wait that
// doubles with each failure, up to a ceiling. The counts live in the database, so every
// server process on it throttles alike. Time is passed in, so the rules are testable.
#pragma once

#include <atomic>
#include <chrono>
#include <cstddef>
#include <string>
#include <vector>

#include "database.h"

namespace account {

class LoginThrottle {
 public:
  using Clock = std::chrono::system_clock;

  struct Policy {
    int freeFailures = 5;               // failures allowed before any wait
    std::chrono::seconds firstWait{1};  // wait after the first counted failure
    std::chrono::seconds maxWait{300};  // the wait never grows past this
    std::size_t maxKeys = 100000;       // storage bound; old entries are dropped first
  };

  LoginThrottle(Database& db, Policy policy) : db_(db), policy_(policy) {}

  // One key under its throttle, for reserve().
  struct Keyed {
    LoginThrottle* throttle;
    std::string key;
    bool count = true;  // counted now; otherwise only its wait is checked
  };

  // Reserves one attempt under every key at once (see Database::reserveAttempt): zero when
  // the attempt may go ahead, counted as a failure under each key marked `count` until
  // recordSuccess() clears it; else the wait, and nothing is counted.
  static std::chrono::seconds reserve(const std::vector<Keyed>& keys, Clock::time_point now);

  // How long the key must still wait; zero when an attempt is allowed now.
  std::chrono::seconds waitFor(const std::string& key, Clock::time_point now);
  void recordFailure(const std::string& key, Clock::time_point now);
  void recordSuccess(const std::string& key);

 private:
  std::chrono::milliseconds waitAfter(int failures) const;
  std::int64_t waitLeftMs(const FailureCount& count, std::int64_t nowMs) const;
  void pruneNowAndThen(Clock::time_point now);

  Database& db_;
  Policy policy_;
  std::atomic<unsigned> failuresSincePrune_{0};
};

}  // namespace account
