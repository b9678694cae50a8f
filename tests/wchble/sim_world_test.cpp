// World files: the minimal format, CPU readings in turn, broken files and their fallback,
// and the demo world.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <set>

#include "simworld/cpu_temperature.h"
#include "simworld/world.h"

namespace {

using namespace polarune::sim;

TEST(WorldFile, MinimalExampleReadsAsWritten) {
  std::string problem;
  auto w = parseWorld(R"({"radio": true, "cpuTemperature": 45,
    "coolers": [{"name": "Cooler-A", "id": "AA:BB:CC:DD:EE:01", "generation": 3, "firmware": [7.5, 2.0], "mode": 4}]})",
                      &problem);
  ASSERT_TRUE(w) << problem;
  EXPECT_TRUE(w->radio);
  EXPECT_EQ(w->cpuTemperatures, std::vector<double>{45});
  ASSERT_EQ(w->coolers.size(), 1u);
  const auto& c = w->coolers[0];
  EXPECT_EQ(c.name, "Cooler-A");
  EXPECT_EQ(c.id, "AA:BB:CC:DD:EE:01");
  EXPECT_EQ(c.generation, 3);
  EXPECT_DOUBLE_EQ(c.firmware1, 7.5);
  EXPECT_DOUBLE_EQ(c.firmware2, 2.0);
  EXPECT_EQ(c.mode, 4);
  EXPECT_FALSE(c.silentAfterSeconds);
  EXPECT_FALSE(c.rejectWrites);
  EXPECT_FALSE(c.failOpen);
}

TEST(WorldFile, OptionalKeys) {
  auto w = parseWorld(R"({"radio": false, "coolers": [
      {"name": "Old", "id": "01", "generation": 0},
      {"name": "Flaky", "id": "02", "silentAfterSeconds": 12.5, "rejectWrites": true, "failOpen": true, "ambient": 30}]})",
                      nullptr);
  ASSERT_TRUE(w);
  EXPECT_FALSE(w->radio);
  EXPECT_EQ(w->cpuTemperatures, std::vector<double>{45});
  EXPECT_EQ(w->coolers[0].mode, 0) << "an old-protocol cooler starts in document mode, numbered 0";
  EXPECT_EQ(w->coolers[1].generation, 3);
  EXPECT_EQ(w->coolers[1].mode, 1);
  EXPECT_EQ(w->coolers[1].silentAfterSeconds, 12.5);
  EXPECT_TRUE(w->coolers[1].rejectWrites);
  EXPECT_TRUE(w->coolers[1].failOpen);
  EXPECT_DOUBLE_EQ(w->coolers[1].ambient, 30);
}

TEST(WorldFile, CpuReadingsAreUsedInTurnAndRepeat) {
  auto w = parseWorld(R"({"cpuTemperature": [40, 50.5, 60]})", nullptr);
  ASSERT_TRUE(w);
  setActiveWorld(*w);
  EXPECT_TRUE(simulationSelected());
  EXPECT_EQ(currentCpuTemperature(), 40);
  std::vector<double> seen;
  for (int i = 0; i < 7; ++i) seen.push_back(nextCpuTemperature().value());
  EXPECT_EQ(seen, (std::vector<double>{40, 50.5, 60, 40, 50.5, 60, 40}));
  EXPECT_EQ(currentCpuTemperature(), 40);

  setActiveWorld(std::nullopt);
  EXPECT_FALSE(simulationSelected());
  EXPECT_FALSE(nextCpuTemperature());
}

struct BrokenCase {
  const char* json;
  const char* mentions;  // the key or problem the message names
};

class BrokenWorldTest : public testing::TestWithParam<BrokenCase> {};

TEST_P(BrokenWorldTest, NamesFileAndProblemAndFallsBack) {
  const auto path = std::filesystem::temp_directory_path() /
                    ("polarune-world-" + std::to_string(::getpid()) + ".json");
  std::ofstream(path) << GetParam().json;
  testing::internal::CaptureStderr();
  const World w = readWorldFile(path.string());
  const std::string err = testing::internal::GetCapturedStderr();
  std::filesystem::remove(path);

  EXPECT_TRUE(w.radio);
  EXPECT_TRUE(w.coolers.empty());
  EXPECT_NE(err.find(path.string()), std::string::npos) << err;
  EXPECT_NE(err.find(GetParam().mentions), std::string::npos) << err;
  EXPECT_EQ(std::count(err.begin(), err.end(), '\n'), 1) << err;
}

INSTANTIATE_TEST_SUITE_P(
    Broken, BrokenWorldTest,
    testing::Values(
        BrokenCase{R"({"radio": true,)", "parse"}, BrokenCase{R"([1, 2])", "object"},
        BrokenCase{R"({"radio": "yes"})", "radio"},
        BrokenCase{R"({"cpuTemperature": []})", "cpuTemperature"},
        BrokenCase{R"({"cpuTemperature": [40, "hot"]})", "cpuTemperature[1]"},
        BrokenCase{R"({"coolers": {"name": "A"}})", "coolers"},
        BrokenCase{R"({"coolers": [{"name": "A"}]})", "coolers[0]"},
        BrokenCase{R"({"coolers": [{"name": "A", "id": "1", "generation": 9}]})", "generation"},
        BrokenCase{R"({"coolers": [{"name": "A", "id": "1", "generation": 2.5}]})", "generation"},
        BrokenCase{R"({"coolers": [{"name": "A", "id": "1", "firmware": [7.5]}]})", "firmware"},
        BrokenCase{R"({"coolers": [{"name": 7, "id": "1"}]})", "coolers[0].name"},
        BrokenCase{R"({"coolers": [{"name": "A", "id": "1", "failOpen": 1}]})", "failOpen"},
        BrokenCase{R"({"coolers": [{"name": "A", "id": "1"}, {"name": "B", "id": "1"}]})",
                   "coolers[1].id"},
        BrokenCase{
            R"({"coolers": [{"name": "A", "id": "0123456789012345678901234567890123456789012345678901234567890123456789012345678901234567890123456789"}]})",
            "longer"}));

TEST(WorldFile, MissingFileFallsBack) {
  testing::internal::CaptureStderr();
  const World w = readWorldFile("/nonexistent/world.json");
  const std::string err = testing::internal::GetCapturedStderr();
  EXPECT_TRUE(w.coolers.empty());
  EXPECT_NE(err.find("/nonexistent/world.json"), std::string::npos);
}

TEST(DemoWorld, HasCoolersOfBothProtocolsAndAVaryingCpu) {
  const World w = demoWorld();
  std::set<std::string> ids;
  std::set<bool> protocols;
  bool x1 = false;
  for (const auto& c : w.coolers) {
    ids.insert(c.id);
    protocols.insert(c.generation > 0);
    x1 = x1 || (c.name == "Polarune-X1" && c.generation == 3);
  }
  EXPECT_EQ(ids.size(), w.coolers.size());
  EXPECT_EQ(protocols.size(), 2u);
  EXPECT_TRUE(x1);
  const auto [lo, hi] = std::minmax_element(w.cpuTemperatures.begin(), w.cpuTemperatures.end());
  EXPECT_GT(*hi - *lo, 10);
  for (std::size_t i = 1; i < w.cpuTemperatures.size(); ++i) {
    EXPECT_LT(std::abs(w.cpuTemperatures[i] - w.cpuTemperatures[i - 1]), 3)
        << "readings vary slowly";
  }
}

}  // namespace
