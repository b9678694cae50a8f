// The whole program in real time over BlueZ: polarune with no simulated world talks through
// the system-bus names of BlueZ, here served by fake-bluez on a private bus, to a cooler that
// goes silent a few seconds after each connection. Read from polarune's standard output.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <optional>
#include <regex>

#include <unistd.h>

#include "fake_bluez.h"
#include "private_bus.h"
#include "program_over_bluez.h"

namespace polarune::testing {
namespace {

using namespace std::chrono_literals;

const std::string kCooler = "AA:BB:CC:DD:EE:01";
const std::string kAttempt = "蓝牙自动连接已开启,尝试自动连接 Cooler-A";

bool isCountdown(const std::string& line) {
  static const std::regex pattern("[1-5]s connect");
  return std::regex_match(line, pattern);
}

// A status frame of kind 192 came in: the frame handler logs the version it held (a debug
// line; the run has debug lines on).
bool isStatusFrame(const std::string& line) { return line.rfind("log   v  ver ", 0) == 0; }

bool dbusDaemonPresent() {
  for (const char* dir : {"/usr/bin", "/bin", "/usr/local/bin"}) {
    if (std::filesystem::exists(std::filesystem::path(dir) / "dbus-daemon")) return true;
  }
  return false;
}

std::optional<std::size_t> firstAfter(const std::vector<std::size_t>& positions,
                                      std::size_t after) {
  auto it = std::upper_bound(positions.begin(), positions.end(), after);
  if (it == positions.end()) return std::nullopt;
  return *it;
}

TEST(WholeProgramOverBluez, AutoConnectsAndComesBackAfterASilentLink) {
  if (!dbusDaemonPresent()) GTEST_SKIP() << "dbus-daemon is not installed";

  const auto world = std::filesystem::temp_directory_path() /
                     ("polarune-e2e-bluez-world-" + std::to_string(::getpid()) + ".json");
  std::ofstream(world) << R"({"radio": true, "cpuTemperature": 45, "coolers": [
      {"name": "Cooler-A", "id": ")" +
                              kCooler + R"(", "generation": 3,
       "firmware": [7.5, 2.0], "mode": 4, "silentAfterSeconds": 3}]})";
  PrivateBus bus;
  FakeBluez fake(bus, {"--world", world.string()});
  std::filesystem::remove(world);

  ProgramOverBluez program(
      bus.address(),
      R"({"blueAutoConnect":true,"blueAutoConnectName":"Cooler-A","langCode":"zh"})");

  // Connected, silenced, dropped by the watchdog, and connected again: a status frame after
  // the drop.
  auto reconnected = [](const std::vector<std::string>& l) {
    const auto drops = positionsWhere(l, [](const auto& s) { return s == "disconnect..."; });
    return !drops.empty() &&
           firstAfter(positionsWhere(l, isStatusFrame), drops.front()).has_value();
  };
  ASSERT_TRUE(program.waitUntil(reconnected, 120s)) << "polarune's output so far:\n"
                                                    << ::testing::PrintToString(program.lines());
  const auto& lines = program.lines();

  // Start-up counts as a link loss: countdown first, no attempt before it ends.
  const auto attempts = positionsWhere(lines, [](const auto& s) { return s == kAttempt; });
  ASSERT_FALSE(attempts.empty());
  std::vector<int> countdown;
  for (std::size_t i = 0; i < attempts.front(); ++i) {
    if (isCountdown(lines[i])) countdown.push_back(lines[i][0] - '0');
  }
  ASSERT_GE(countdown.size(), 2u);
  EXPECT_TRUE(std::is_sorted(countdown.rbegin(), countdown.rend()));

  // The cooler's frames come only after an attempt connected it over BlueZ.
  const auto frames = positionsWhere(lines, isStatusFrame);
  ASSERT_FALSE(frames.empty());
  EXPECT_GT(frames.front(), attempts.front());

  // One drop for the one silence, then the countdown again before the cooler is back.
  const auto drops = positionsWhere(lines, [](const auto& s) { return s == "disconnect..."; });
  ASSERT_EQ(drops.size(), 1u);
  EXPECT_GT(drops.front(), frames.front());
  const std::size_t back = *firstAfter(frames, drops.front());
  std::size_t countdownAfterDrop = 0;
  for (std::size_t i = drops.front(); i < back; ++i) countdownAfterDrop += isCountdown(lines[i]);
  EXPECT_GE(countdownAfterDrop, 2u);
  EXPECT_TRUE(firstAfter(attempts, drops.front()).has_value());

  // All of it went through BlueZ's calls on the device: two connections with notifications,
  // the first one closed by the drop.
  const auto calls = fake.calls(kCooler);
  EXPECT_GE(std::count(calls.begin(), calls.end(), "Connect"), 2);
  EXPECT_GE(std::count(calls.begin(), calls.end(), "StartNotify"), 2);
  EXPECT_GE(std::count(calls.begin(), calls.end(), "Disconnect"), 1);
}

}  // namespace
}  // namespace polarune::testing
