#include "login_throttle.h"

#include <algorithm>
#include <vector>

namespace account {

std::chrono::seconds LoginThrottle::waitAfter(int failures) const {
  const int counted = failures - policy_.freeFailures;
  if (counted <= 0) return std::chrono::seconds{0};
  auto wait = policy_.firstWait;
  for (int i = 1; i < counted && wait < policy_.maxWait; ++i) wait *= 2;
  return std::min(wait, policy_.maxWait);
}

std::chrono::seconds LoginThrottle::waitFor(const std::string& key, Clock::time_point now) {
  std::lock_guard lock(mutex_);
  auto it = entries_.find(key);
  if (it == entries_.end()) return std::chrono::seconds{0};
  const auto until = it->second.lastFailure + waitAfter(it->second.failures);
  if (now >= until) return std::chrono::seconds{0};
  // Round up so a caller told "0 seconds" is never refused.
  return std::chrono::ceil<std::chrono::seconds>(until - now);
}

void LoginThrottle::recordFailure(const std::string& key, Clock::time_point now) {
  std::lock_guard lock(mutex_);
  if (entries_.size() >= policy_.maxKeys && !entries_.contains(key)) prune(now);
  Entry& e = entries_[key];
  // A key quiet for longer than the longest wait starts over.
  if (e.failures > 0 && now - e.lastFailure > policy_.maxWait) e.failures = 0;
  ++e.failures;
  e.lastFailure = now;
}

void LoginThrottle::recordSuccess(const std::string& key) {
  std::lock_guard lock(mutex_);
  entries_.erase(key);
}

void LoginThrottle::prune(Clock::time_point now) {
  std::erase_if(entries_,
                [&](const auto& kv) { return now - kv.second.lastFailure > policy_.maxWait; });
  if (entries_.size() < policy_.maxKeys) return;
  // Still full: drop the oldest half rather than grow without bound.
  std::vector<Clock::time_point> times;
  times.reserve(entries_.size());
  for (const auto& kv : entries_) times.push_back(kv.second.lastFailure);
  auto mid = times.begin() + static_cast<std::ptrdiff_t>(times.size() / 2);
  std::nth_element(times.begin(), mid, times.end());
  const auto cutoff = *mid;
  std::erase_if(entries_, [&](const auto& kv) { return kv.second.lastFailure <= cutoff; });
}

}  // namespace account
