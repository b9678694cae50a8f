// The failed-login waits, with the counts kept in each storage backend.
#include "login_throttle.h"

#include <gtest/gtest.h>

#include <memory>

#include "test_backends.h"

using account::LoginThrottle;
using std::chrono::seconds;

namespace {

class LoginThrottleTest : public ::testing::TestWithParam<Backend> {
 protected:
  void SetUp() override {
    SKIP_UNLESS_BACKEND(GetParam());
    db_ = std::make_unique<account::Database>(freshDatabase(GetParam(), folder_.path()));
  }

  TempFolder folder_;
  std::unique_ptr<account::Database> db_;
};

TEST_P(LoginThrottleTest, WaitDoublesAfterTheFreeFailuresUpToTheCeiling) {
  const auto t0 = LoginThrottle::Clock::time_point{} + seconds(1000);
  // failures recorded at t0 -> wait expected right after the last one
  const std::vector<std::pair<int, int>> cases = {{1, 0},  {2, 0},  {3, 4}, {4, 8},
                                                  {5, 16}, {6, 20}, {9, 20}};
  for (const auto& [failures, wait] : cases) {
    SCOPED_TRACE(failures);
    const std::string key = "k" + std::to_string(failures);
    LoginThrottle t(*db_, {.freeFailures = 2, .firstWait = seconds(4), .maxWait = seconds(20)});
    for (int i = 0; i < failures; ++i) t.recordFailure(key, t0);
    EXPECT_EQ(t.waitFor(key, t0).count(), wait);
    EXPECT_EQ(t.waitFor(key, t0 + seconds(wait)).count(), 0);
    EXPECT_EQ(t.waitFor("other", t0).count(), 0);
  }
}

TEST_P(LoginThrottleTest, SuccessAndALongQuietSpellStartOver) {
  const auto t0 = LoginThrottle::Clock::time_point{} + seconds(1000);
  LoginThrottle t(*db_, {.freeFailures = 1, .firstWait = seconds(10), .maxWait = seconds(60)});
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

TEST_P(LoginThrottleTest, CountsAreSharedByEveryThrottleOnTheDatabase) {
  // Two servers on one database each have their own throttle object.
  const auto t0 = LoginThrottle::Clock::time_point{} + seconds(1000);
  const LoginThrottle::Policy policy{.freeFailures = 2, .firstWait = seconds(5)};
  LoginThrottle first(*db_, policy);
  LoginThrottle second(*db_, policy);
  first.recordFailure("shared", t0);
  second.recordFailure("shared", t0);
  first.recordFailure("shared", t0);
  EXPECT_EQ(second.waitFor("shared", t0).count(), 5);
  second.recordSuccess("shared");
  EXPECT_EQ(first.waitFor("shared", t0).count(), 0);
}

TEST_P(LoginThrottleTest, StaysBoundedUnderManyKeys) {
  const auto t0 = LoginThrottle::Clock::time_point{} + seconds(1000);
  LoginThrottle t(
      *db_, {.freeFailures = 0, .firstWait = seconds(10), .maxWait = seconds(60), .maxKeys = 100});
  for (int i = 0; i < 1000; ++i) t.recordFailure("k" + std::to_string(i), t0 + seconds(i % 50));
  // The newest key is still held back; the store did not simply forget everything.
  EXPECT_GT(t.waitFor("k999", t0 + seconds(49)).count(), 0);
}

INSTANTIATE_TEST_SUITE_P(Backends, LoginThrottleTest, ::testing::ValuesIn(allBackends()),
                         backendName);

}  // namespace
