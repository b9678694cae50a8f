#include "login_throttle.h"

#include <gtest/gtest.h>

using account::LoginThrottle;
using std::chrono::seconds;

namespace {

TEST(LoginThrottle, WaitDoublesAfterTheFreeFailuresUpToTheCeiling) {
  const auto t0 = LoginThrottle::Clock::time_point{} + seconds(1000);
  // failures recorded at t0 -> wait expected right after the last one
  const std::vector<std::pair<int, int>> cases = {{1, 0},  {2, 0},  {3, 4}, {4, 8},
                                                  {5, 16}, {6, 20}, {9, 20}};
  for (const auto& [failures, wait] : cases) {
    SCOPED_TRACE(failures);
    LoginThrottle t({.freeFailures = 2, .firstWait = seconds(4), .maxWait = seconds(20)});
    for (int i = 0; i < failures; ++i) t.recordFailure("k", t0);
    EXPECT_EQ(t.waitFor("k", t0).count(), wait);
    EXPECT_EQ(t.waitFor("k", t0 + seconds(wait)).count(), 0);
    EXPECT_EQ(t.waitFor("other", t0).count(), 0);
  }
}

TEST(LoginThrottle, SuccessAndALongQuietSpellStartOver) {
  const auto t0 = LoginThrottle::Clock::time_point{} + seconds(1000);
  LoginThrottle t({.freeFailures = 1, .firstWait = seconds(10), .maxWait = seconds(60)});
  t.recordFailure("a", t0);
  t.recordFailure("a", t0);
  EXPECT_EQ(t.waitFor("a", t0 + seconds(3)).count(), 7);
  t.recordSuccess("a");
  EXPECT_EQ(t.waitFor("a", t0).count(), 0);

  t.recordFailure("b", t0);
  t.recordFailure("b", t0);
  t.recordFailure("b", t0);  // wait 20
  // After more than the longest wait without failures, one failure is free again.
  t.recordFailure("b", t0 + seconds(61));
  EXPECT_EQ(t.waitFor("b", t0 + seconds(61)).count(), 0);
}

TEST(LoginThrottle, StaysBoundedUnderManyKeys) {
  const auto t0 = LoginThrottle::Clock::time_point{} + seconds(1000);
  LoginThrottle t(
      {.freeFailures = 0, .firstWait = seconds(10), .maxWait = seconds(60), .maxKeys = 100});
  for (int i = 0; i < 1000; ++i) t.recordFailure("k" + std::to_string(i), t0 + seconds(i % 50));
  // The newest key is still held back; the store did not simply forget everything.
  EXPECT_GT(t.waitFor("k999", t0 + seconds(49)).count(), 0);
}

}  // namespace
