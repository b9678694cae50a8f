// The thermal model through the cooler's commands: where the plates and the water settle for
// each control kind, what the heat load, pump and fans allow, how fast they get there, and
// the drift to the water when the elements stop.
#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <string>
#include <vector>

#include "coolersim/cooler.h"
#include "hex.h"

using namespace polarune::coolersim;
using namespace std::chrono_literals;

namespace {

constexpr double kRoom = 26;

Cooler cooler(int generation, int mode) {
  CoolerConfig c;
  c.name = "Cooler-T";
  c.id = "AA:BB:CC:DD:EE:21";
  c.generation = generation;
  c.mode = mode;
  c.ambient = kRoom;
  return Cooler(c);
}

// An automatic-mode command: control kind, target, pump and fan power.
std::string autoCommand(int kind, int target, int pump, int fan) {
  char hex[41];
  std::snprintf(hex, sizeof hex, "840002%02x%02x0200%02x000002%02x%02x000004001e0000", kind, target,
                pump, 0, fan);
  return hex;
}

struct SteadyCase {
  const char* what;
  int generation;
  int mode;
  double cpu;
  std::vector<std::string> commands;
  // The left plate after ten minutes, and how far it may be off.
  std::function<double(const ThermalModel&)> plate;
  double tolerance;
};

class SteadyStateTest : public testing::TestWithParam<SteadyCase> {};

TEST_P(SteadyStateTest, PlatesSettleWhereTheControlDrivesThem) {
  const SteadyCase& p = GetParam();
  Cooler c = cooler(p.generation, p.mode);
  c.setCpuTemperature(p.cpu);
  for (const auto& hex : p.commands) ASSERT_TRUE(c.receive(hexBytes(hex))) << hex;
  c.advance(std::chrono::minutes(10));
  const ThermalModel& t = c.thermal();
  EXPECT_NEAR(t.leftPlate(), p.plate(t), p.tolerance);
  EXPECT_NEAR(t.rightPlate() - t.leftPlate(), 0.4, 1e-9);
  // The loop always carries the CPU's heat and the elements' power to the room.
  EXPECT_GT(t.water(), kRoom);
  EXPECT_LT(t.water(), p.cpu);
  EXPECT_LE(t.leftPlate(), t.water() + 1e-9);
}

const auto at = [](double celsius) { return [celsius](const ThermalModel&) { return celsius; }; };
const auto water = [](const ThermalModel& t) { return t.water(); };

INSTANTIATE_TEST_SUITE_P(
    Kinds, SteadyStateTest,
    testing::Values(
        SteadyCase{"difference 4 below the room",
                   3,
                   1,
                   45,
                   {autoCommand(1, 4, 42, 42)},
                   at(kRoom - 4),
                   0.2},
        SteadyCase{
            "difference 0 holds the room", 3, 1, 60, {autoCommand(1, 0, 42, 42)}, at(kRoom), 0.2},
        SteadyCase{"temperature 22", 3, 1, 50, {autoCommand(2, 22, 50, 50)}, at(22), 0.2},
        // The elements only cool: a target above the water leaves the plates at the water.
        SteadyCase{
            "temperature above the water", 3, 1, 50, {autoCommand(2, 40, 50, 50)}, water, 0.2},
        // Full power at 45 °C (38 W of load): 30 K × (1 − 38/180) below the water.
        SteadyCase{"power 100 at a light load",
                   3,
                   1,
                   45,
                   {autoCommand(3, 100, 60, 60)},
                   [](const ThermalModel& t) { return t.water() - 23.7; },
                   0.2},
        // 20 below the room at 90 °C is beyond the elements (128 W of load): the plates stop
        // at what they can do, 30 K × (1 − 128/180) below the water.
        SteadyCase{"difference beyond what the load allows",
                   3,
                   1,
                   90,
                   {autoCommand(1, 20, 100, 100)},
                   [](const ThermalModel& t) { return t.water() - 8.7; },
                   0.2},
        // A stopped pump carries nothing from the elements: the plates sit at the water.
        SteadyCase{"stopped pump", 3, 1, 50, {autoCommand(1, 5, 0, 60)}, water, 0.2},
        SteadyCase{"standby", 3, 4, 50, {autoCommand(1, 5, 60, 60), "60000188"}, water, 0.2},
        // Blocks: the factory document block holds 3 °C below the room.
        SteadyCase{"factory document block", 3, 1, 45, {}, at(kRoom - 3), 0.2},
        SteadyCase{"block with temperature control",
                   3,
                   1,
                   45,
                   {"810003"
                    "0218"
                    "0200370000"
                    "0200370000"
                    "0000000000"},
                   at(24),
                   0.2},
        // Old protocol: the difference of the mode's switch command.
        SteadyCase{"old protocol entertainment",
                   0,
                   0,
                   45,
                   {"41001050060006"
                    "64323701026404500600"},
                   at(kRoom - 6),
                   0.2},
        // Automatic mode before its first command runs the first target.
        SteadyCase{"automatic before any command", 3, 4, 45, {}, at(kRoom - 3), 0.2}),
    [](const testing::TestParamInfo<SteadyCase>& info) {
      std::string name = info.param.what;
      for (char& ch : name) {
        if (!std::isalnum(static_cast<unsigned char>(ch))) ch = '_';
      }
      return name;
    });

TEST(Thermal, PlatesTakeSecondsAndTheWaterAMinute) {
  Cooler c = cooler(3, 1);
  c.setCpuTemperature(50);
  ASSERT_TRUE(c.receive(hexBytes(autoCommand(1, 6, 50, 50))));
  c.advance(1s);
  const ThermalModel after1s = c.thermal();
  c.advance(29s);
  const ThermalModel after30s = c.thermal();
  c.advance(std::chrono::minutes(10));
  const ThermalModel settled = c.thermal();

  // Not instant: a second in, the plates have gone only part of the way.
  EXPECT_LT(after1s.leftPlate(), kRoom - 0.5);
  EXPECT_GT(after1s.leftPlate(), kRoom - 4);
  EXPECT_NEAR(after30s.leftPlate(), kRoom - 6, 0.1);
  // The water is still warming half a minute in, and settles later.
  EXPECT_LT(after30s.water() - kRoom, 0.8 * (settled.water() - kRoom));
  EXPECT_GT(after30s.water() - kRoom, 0.2 * (settled.water() - kRoom));
}

TEST(Thermal, WaterFollowsLoadAndFans) {
  auto settledWater = [](double cpu, int fan) {
    Cooler c = cooler(3, 1);
    c.setCpuTemperature(cpu);
    EXPECT_TRUE(c.receive(hexBytes(autoCommand(1, 3, 50, fan))));
    c.advance(std::chrono::minutes(15));
    return c.thermal().water();
  };
  EXPECT_LT(settledWater(40, 50), settledWater(70, 50));
  EXPECT_LT(settledWater(60, 90), settledWater(60, 30));
  EXPECT_GT(settledWater(60, 100), kRoom);
}

TEST(Thermal, PowerLevelDeepensTheFall) {
  double previous = 0;
  for (int level : {0, 25, 50, 100}) {
    Cooler c = cooler(3, 1);
    c.setCpuTemperature(50);
    ASSERT_TRUE(c.receive(hexBytes(autoCommand(3, level, 60, 60))));
    c.advance(std::chrono::minutes(10));
    const double fall = c.thermal().water() - c.thermal().leftPlate();
    if (level == 0) {
      EXPECT_NEAR(fall, 0, 0.05);
    } else {
      EXPECT_GT(fall, previous + 1) << level;
    }
    previous = fall;
  }
}

// Standby stops the elements: the plates drift back up to the water, and the power report
// drops to what the idle electronics draw.
TEST(Thermal, StandbyDriftsUpToTheWater) {
  Cooler c = cooler(3, 4);
  c.setCpuTemperature(50);
  ASSERT_TRUE(c.receive(hexBytes(autoCommand(1, 6, 50, 50))));
  c.advance(std::chrono::minutes(5));
  ASSERT_NEAR(c.thermal().leftPlate(), kRoom - 6, 0.2);
  EXPECT_GT(c.powerMilliwatts(), 500u + 60 * 50 + 40 * 50) << "the elements draw power";

  ASSERT_TRUE(c.receive(hexBytes("60000188")));
  c.advance(3s);
  const double drifting = c.thermal().leftPlate();
  EXPECT_GT(drifting, kRoom - 6 + 1);
  EXPECT_LT(drifting, c.thermal().water() - 1);
  c.advance(std::chrono::minutes(2));
  EXPECT_NEAR(c.thermal().leftPlate(), c.thermal().water(), 0.3);
  EXPECT_EQ(c.powerMilliwatts(), 500u);
}

}  // namespace
