// The whole program in real time: polarune against simulated coolers, read from its
// standard output. The three runs start together and are checked one by one, so the suite
// waits about as long as the longest of them.
#include "program_run.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <regex>

namespace polarune::testing {
namespace {

using namespace std::chrono_literals;

std::string storedConfig(const std::string& name) {
  return R"({"blueAutoConnect":true,"blueAutoConnectName":")" + name + R"(","langCode":"zh"})";
}

const std::string kAttemptPrefix = "蓝牙自动连接已开启,尝试自动连接 ";
const std::string kScanLine = "蓝牙自动连接,列表为空 尝试scan";

bool isCountdown(const std::string& line) {
  static const std::regex pattern("[1-5]s connect");
  return std::regex_match(line, pattern);
}

class AutoConnectTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    inRange = new ProgramRun(
        R"({"cpuTemperature": 50, "coolers": [{"name": "Cooler-A", "id": "AA:BB:CC:DD:EE:01",
            "generation": 3, "mode": 4}]})",
        storedConfig("Cooler-A"));
    nothingInRange = new ProgramRun(R"({"coolers": []})", storedConfig("Cooler-Gone"));
    goesSilent = new ProgramRun(
        R"({"coolers": [{"name": "Cooler-Q", "id": "AA:BB:CC:DD:EE:12", "generation": 3,
            "silentAfterSeconds": 1}]})",
        storedConfig("Cooler-Q"));
  }
  static void TearDownTestSuite() {
    delete inRange;
    delete nothingInRange;
    delete goesSilent;
  }

  static inline ProgramRun* inRange = nullptr;
  static inline ProgramRun* nothingInRange = nullptr;
  static inline ProgramRun* goesSilent = nullptr;
};

// Right after start the CPU handler only counts down (the start counts as a link loss) and
// skips the control; then auto-connect connects and the cooler answers the start-up queries.
TEST_F(AutoConnectTest, StartCountsDownThenConnects) {
  const std::string attempt = kAttemptPrefix + "Cooler-A";
  ASSERT_TRUE(inRange->waitUntil([&](const auto& l) { return countOf(l, attempt) > 0; }, 30s))
      << inRange->errors();
  const auto lines = inRange->lines();
  const std::size_t first = positionsOf(lines, attempt).front();
  std::vector<int> countdown;
  for (std::size_t i = 0; i < first; ++i) {
    EXPECT_EQ(lines[i].find("自动模式->"), std::string::npos) << lines[i];
    EXPECT_EQ(lines[i].find("  info  cmd "), std::string::npos) << lines[i];
    if (isCountdown(lines[i])) countdown.push_back(lines[i][0] - '0');
  }
  ASSERT_GE(countdown.size(), 2u);
  EXPECT_TRUE(std::is_sorted(countdown.rbegin(), countdown.rend()));

  // The first frame of the connected cooler brings the four start-up queries.
  EXPECT_TRUE(inRange->waitUntil(
      [](const auto& l) { return countOf(l, "log   info  cmd 830000") > 0; }, 30s));
}

// No cooler in range: connect on every tick, a scan only every fourth tick (more than five
// whole seconds apart).
TEST_F(AutoConnectTest, NothingInRangeScansAtMostEverySixSeconds) {
  const std::string attempt = kAttemptPrefix + "Cooler-Gone";
  ASSERT_TRUE(
      nothingInRange->waitUntil([](const auto& l) { return countOf(l, kScanLine) >= 3; }, 40s))
      << nothingInRange->errors();
  const auto lines = nothingInRange->lines();
  const auto scans = positionsOf(lines, kScanLine);
  for (std::size_t s : scans) {
    ASSERT_GT(s, 0u);
    EXPECT_EQ(lines[s - 1], attempt);  // the scan belongs to a connect attempt
  }
  for (std::size_t i = 1; i < scans.size(); ++i) {
    std::size_t attempts = 0;
    for (std::size_t at = scans[i - 1]; at < scans[i]; ++at) attempts += lines[at] == attempt;
    EXPECT_GE(attempts, 4u) << "scans " << i - 1 << " and " << i;
    EXPECT_LE(attempts, 5u) << "scans " << i - 1 << " and " << i;
  }
}

// A cooler that stops talking without the bridge noticing: after ten ticks without a status
// frame the watchdog disconnects, once; auto-connect brings it back after its pause, and the
// next silence is caught again, which it could only be if the cooler was connected again.
TEST_F(AutoConnectTest, SilentLinkIsDroppedAndComesBack) {
  ASSERT_TRUE(
      goesSilent->waitUntil([](const auto& l) { return countOf(l, "disconnect...") >= 2; }, 75s))
      << goesSilent->errors();
  const auto lines = goesSilent->lines();
  const auto drops = positionsOf(lines, "disconnect...");
  std::size_t countdown = 0;
  std::size_t attempts = 0;
  for (std::size_t at = drops[0]; at < drops[1]; ++at) {
    countdown += isCountdown(lines[at]);
    attempts += lines[at] == kAttemptPrefix + "Cooler-Q";
  }
  EXPECT_GE(countdown, 2u);
  EXPECT_GE(attempts, 1u);
}

}  // namespace
}  // namespace polarune::testing
