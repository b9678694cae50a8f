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

std::chrono::seconds LoginThrottle::waitFor(const std::string& key, Clock::time_point now) {
  const auto count = db_.failureCount(key);
  if (!count) return std::chrono::seconds{0};
  const std::int64_t left = count->lastFailureMs + waitAfter(count->failures).count() - millis(now);
  if (left <= 0) return std::chrono::seconds{0};
  // Round up so a caller told "0 seconds" is never refused.
  return std::chrono::ceil<std::chrono::seconds>(std::chrono::milliseconds(left));
}

void LoginThrottle::recordFailure(const std::string& key, Clock::time_point now) {
  const std::int64_t maxWaitMs = std::chrono::milliseconds(policy_.maxWait).count();
  if (++failuresSincePrune_ % kPruneEvery == 0) {
    // A count quiet for longer than the longest wait would start over anyway.
    db_.pruneFailures(millis(now) - maxWaitMs, static_cast<std::int64_t>(policy_.maxKeys));
  }
  // A key quiet for longer than the longest wait starts over.
  db_.addFailure(key, millis(now), maxWaitMs);
}

void LoginThrottle::recordSuccess(const std::string& key) { db_.clearFailures(key); }

}  // namespace account
