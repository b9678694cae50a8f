#include "login_throttle.h"

#include <algorithm>

namespace account {

namespace {

// Old counts are cleared out every this many failures recorded by one process.
constexpr unsigned kPruneEvery = 64;

std::int64_t millis(LoginThrottle::Clock::time_point t) {
  return std::chrono::duration_cast<std::chrono::milliseconds>(t.time_since_epoch()).count();
}

}  // namespace

std::chrono::milliseconds LoginThrottle::waitAfter(int failures) const {
  const int counted = failures - policy_.freeFailures;
  if (counted <= 0) return std::chrono::seconds{0};
  auto wait = policy_.firstWait;
  for (int i = 1; i < counted && wait < policy_.maxWait; ++i) wait *= 2;
  return std::min(wait, policy_.maxWait);
}

std::int64_t LoginThrottle::waitLeftMs(const FailureCount& count, std::int64_t nowMs) const {
  const auto wait = waitAfter(count.failures);
  // A count still within the free failures never waits, even when its last failure was
  // stamped a moment after `nowMs` (by a login that reserved while this one waited its turn,
  // or by another server).
  if (wait.count() == 0) return 0;
  return std::max<std::int64_t>(0, count.lastFailureMs + wait.count() - nowMs);
}

// Round up so a caller told "0 seconds" is never refused.
std::chrono::seconds LoginThrottle::waitFor(const std::string& key, Clock::time_point now) {
  const auto count = db_.failureCount(key);
  if (!count) return std::chrono::seconds{0};
  return std::chrono::ceil<std::chrono::seconds>(
      std::chrono::milliseconds(waitLeftMs(*count, millis(now))));
}

void LoginThrottle::pruneNowAndThen(Clock::time_point now) {
  if (++failuresSincePrune_ % kPruneEvery == 0) {
    // A count quiet for longer than the longest wait would start over anyway.
    const std::int64_t maxWaitMs = std::chrono::milliseconds(policy_.maxWait).count();
    db_.pruneFailures(millis(now) - maxWaitMs, static_cast<std::int64_t>(policy_.maxKeys));
  }
}

void LoginThrottle::recordFailure(const std::string& key, Clock::time_point now) {
  pruneNowAndThen(now);
  // A key quiet for longer than the longest wait starts over.
  db_.addFailure(key, millis(now), std::chrono::milliseconds(policy_.maxWait).count());
}

std::chrono::seconds LoginThrottle::reserve(const std::vector<Keyed>& keys, Clock::time_point now) {
  if (keys.empty()) return std::chrono::seconds{0};
  std::vector<AttemptKey> attempt;
  for (const Keyed& k : keys) {
    k.throttle->pruneNowAndThen(now);
    const LoginThrottle* t = k.throttle;
    attempt.push_back(
        {k.key, [t](const FailureCount& c, std::int64_t nowMs) { return t->waitLeftMs(c, nowMs); },
         std::chrono::milliseconds(t->policy_.maxWait).count(), k.count});
  }
  const std::int64_t left = keys.front().throttle->db_.reserveAttempt(attempt, millis(now));
  return std::chrono::ceil<std::chrono::seconds>(std::chrono::milliseconds(left));
}

void LoginThrottle::recordSuccess(const std::string& key) { db_.clearFailures(key); }

}  // namespace account
