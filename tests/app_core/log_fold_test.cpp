// Lines of a repeating source: each change is printed, identical repeats are left out and
// counted, and the count goes out at most once an hour, on a hand-moved clock.
#include "common/log_util.h"

#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <vector>

namespace polarune::app {
namespace {

using namespace std::chrono_literals;

TEST(LogFold, ChangesArePrintedRepeatsCountedOnceAnHour) {
  std::chrono::steady_clock::time_point t{};
  LogUtil::setClock([&] { return t; });
  struct Step {
    std::chrono::minutes after;  // since the step before
    const char* source;
    const char* line;
  };
  const Step steps[] = {
      {0min, "auto", "target 5"}, {1min, "auto", "target 5"},  {1min, "auto", "target 5"},
      {0min, "cmd", "cmd 84"},    {1min, "auto", "target 7"},  {0min, "cmd", "cmd 84"},
      {1min, "auto", "target 5"}, {30min, "auto", "target 5"}, {30min, "auto", "target 5"},
      {1min, "auto", "target 5"}, {59min, "auto", "target 5"}, {2min, "auto", "target 5"},
  };
  ::testing::internal::CaptureStdout();
  for (const Step& s : steps) {
    t += s.after;
    LogUtil::infoFolded(s.source, s.line);
  }
  const std::string out = ::testing::internal::GetCapturedStdout();
  LogUtil::setClock(nullptr);
  EXPECT_EQ(out,
            "log   info  target 5\n"
            "log   info  cmd 84\n"
            "log   info  target 7\n"
            "log   info  target 5\n"
            // An hour after the source's first line: the repeats at 1, 2, 34 and 64 minutes;
            // an hour later the two since.
            "log   info  auto: 4 unchanged lines left out\n"
            "log   info  auto: 2 unchanged lines left out\n")
      << out;
}

}  // namespace
}  // namespace polarune::app
