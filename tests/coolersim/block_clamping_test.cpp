// The device's ranges and a world's narrower limits: a value out of range is stored and run
// clamped, and read back as stored, so the sender can see what the cooler really holds.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "coolersim/cooler.h"
#include "hex.h"

using namespace polarune::coolersim;

namespace {

struct ClampCase {
  const char* what;
  int generation;
  Limits limits;
  std::vector<const char*> commands;
  std::function<void(Cooler&)> check;
};

// The block a query of `kind` (0x81 to 0x83) answers with, as hex of bytes 3 to 19.
std::string readBack(Cooler& c, const char* query) {
  c.takeFrames();
  EXPECT_TRUE(c.receive(hexBytes(query)));
  const auto frames = c.takeFrames();
  if (frames.size() != 1) return "no answer";
  std::string hex;
  char digits[3];
  for (std::size_t i = 3; i < frames[0].size(); ++i) {
    std::snprintf(digits, sizeof digits, "%02x", frames[0][i]);
    hex += digits;
  }
  return hex;
}

class ClampTest : public testing::TestWithParam<ClampCase> {};

TEST_P(ClampTest, StoresAndRunsTheClampedValue) {
  const ClampCase& p = GetParam();
  CoolerConfig config;
  config.id = "AA:BB:CC:DD:EE:31";
  config.generation = p.generation;
  config.mode = p.generation ? 1 : 0;
  config.limits = p.limits;
  Cooler c(config);
  c.onConnected();
  for (const char* hex : p.commands) ASSERT_TRUE(c.receive(hexBytes(hex))) << hex;
  p.check(c);
}

INSTANTIATE_TEST_SUITE_P(
    Ranges, ClampTest,
    testing::Values(
        // Kind 5 → 3; power level 150 → 100; pump power 120 → 100; fan algorithm 9 → 4.
        ClampCase{"block fields beyond the device",
                  3,
                  {},
                  {"830003"
                   "0596"
                   "0200780000"
                   "0900000000"
                   "0000000000"},
                  [](Cooler& c) {
                    EXPECT_EQ(readBack(c, "830000"), "0364020064000004000000000000000000");
                    EXPECT_EQ(c.pumpPower(), 100);
                  }},
        // The cooling value's range follows the control kind: 10 to 40 °C for a temperature,
        // 0 to 20 °C for a difference.
        ClampCase{"cooling value by control kind",
                  3,
                  {},
                  {"810003"
                   "0205"
                   "0200280000"
                   "02001e0000"
                   "0000000000",
                   "820003"
                   "011e"
                   "0200280000"
                   "02001e0000"
                   "0000000000"},
                  [](Cooler& c) {
                    EXPECT_EQ(readBack(c, "810000"), "020a020028000002001e00000000000000");
                    EXPECT_EQ(readBack(c, "820000"), "0114020028000002001e00000000000000");
                  }},
        // Linear curves: the pump's maximum 120 → 100; the fan's minimum 60, above its maximum
        // 30, → 30.
        ClampCase{"linear curve limits",
                  3,
                  {},
                  {"810003"
                   "0103"
                   "01783c012c"
                   "011e3c0000"
                   "0000000000"},
                  [](Cooler& c) {
                    EXPECT_EQ(readBack(c, "810000"), "010301643c012c011e1e00000000000000");
                  }},
        ClampCase{"difference switch beyond the range",
                  3,
                  {},
                  {"810002011902002a000002640000040030"},
                  [](Cooler& c) {
                    EXPECT_EQ(readBack(c, "810000"), "0114020028000002001e00000000000000");
                  }},
        ClampCase{"world limit on the cooling value",
                  3,
                  {{BlockField::coolValue, {0, 4}}},
                  {"820003"
                   "0108"
                   "0200280000"
                   "02001e0000"
                   "0000000000"},
                  [](Cooler& c) {
                    EXPECT_EQ(readBack(c, "820000"), "0104020028000002001e00000000000000");
                  }},
        // A limit that does not meet the device's range leaves the device's range.
        ClampCase{"limit outside the device's range",
                  3,
                  {{BlockField::coolValue, {50, 60}}},
                  {"820003"
                   "0108"
                   "0200280000"
                   "02001e0000"
                   "0000000000"},
                  [](Cooler& c) {
                    EXPECT_EQ(readBack(c, "820000"), "0108020028000002001e00000000000000");
                  }},
        // The automatic command is read against the block layout: the same fields and limits.
        ClampCase{"automatic command clamped and limited",
                  3,
                  {{BlockField::waterParam, {0, 60}}, {BlockField::fanParam, {20, 100}}},
                  {"840002020502005a000002000a000004001e0000"},
                  [](Cooler& c) {
                    ASSERT_TRUE(c.autoTarget());
                    EXPECT_EQ(c.autoTarget()->kind, 2);
                    EXPECT_EQ(c.autoTarget()->value, 10);  // 5 °C is below the range
                    EXPECT_EQ(c.pumpPower(), 60);
                    EXPECT_EQ(c.fanPower(), 20);
                  }},
        // Old protocol: the mode's difference is a temperature difference, limits included.
        ClampCase{"old protocol differences",
                  0,
                  {{BlockField::coolValue, {0, 6}}},
                  {"42001032060007"
                   "64323701026404500600",
                   "41001050060019"
                   "64323701026404500600"},
                  [](Cooler& c) {
                    EXPECT_EQ(c.modeDifferences()[2], 6);
                    EXPECT_EQ(c.modeDifferences()[1], 6);
                    c.advance(std::chrono::seconds(1));
                    const auto frames = c.takeFrames();
                    ASSERT_FALSE(frames.empty());
                    EXPECT_EQ(frames.back()[4], 6);
                    EXPECT_EQ(frames.back()[5], 6);
                  }},
        // Limits apply to the factory blocks too: the device never holds a value it refuses.
        ClampCase{"factory reset within the limits",
                  3,
                  {{BlockField::waterParam, {0, 50}}},
                  {"a20001"},
                  [](Cooler& c) {
                    EXPECT_EQ(readBack(c, "810000"), "0103020028000002001e00000000000000");
                    EXPECT_EQ(readBack(c, "830000"), "0108020032000002004600000000000000");
                  }}),
    [](const testing::TestParamInfo<ClampCase>& info) {
      std::string name = info.param.what;
      for (char& ch : name) {
        if (!std::isalnum(static_cast<unsigned char>(ch))) ch = '_';
      }
      return name;
    });

// Factory values: what a new cooler holds and what a factory reset brings back.
TEST(FactoryValues, NewAndAfterResetAlike) {
  CoolerConfig config;
  config.id = "AA:BB:CC:DD:EE:32";
  for (int generation : {0, 3}) {
    config.generation = generation;
    config.mode = generation ? 1 : 0;
    Cooler c(config);
    c.onConnected();
    for (int pass = 0; pass < 2; ++pass) {
      SCOPED_TRACE(std::to_string(generation) + (pass ? " after reset" : " new"));
      EXPECT_EQ(readBack(c, "810000"), "0103020028000002001e00000000000000");
      EXPECT_EQ(readBack(c, "820000"), "010502003c000002003200000000000000");
      EXPECT_EQ(readBack(c, "830000"), "0108020050000002004600000000000000");
      EXPECT_EQ(c.modeDifferences(), (std::array<int, 3>{3, 5, 8}));
      EXPECT_EQ(c.mode(), generation ? 1 : 0);
      ASSERT_TRUE(
          c.receive(hexBytes("830003"
                             "0214"
                             "0200640000"
                             "0200640000"
                             "0000000000")));
      ASSERT_TRUE(
          c.receive(hexBytes("42001032060009"
                             "64323701026404500600")));
      ASSERT_TRUE(c.receive(hexBytes("a20001")));
    }
  }
}

// A cooler told to ignore automatic commands takes them (the write succeeds and is logged)
// and goes on as before: mode, target and powers unchanged.
TEST(IgnoreAutoCommands, AcceptsButDoesNotFollow) {
  CoolerConfig config;
  config.id = "AA:BB:CC:DD:EE:33";
  config.generation = 3;
  config.mode = 1;
  config.ignoreAutoCommands = true;
  Cooler c(config);
  c.onConnected();
  const auto command = hexBytes("840002010502005a000002005a000004001e0000");
  ASSERT_TRUE(c.receive(command));
  EXPECT_EQ(c.commandLog().back(), command);
  EXPECT_EQ(c.mode(), 1);
  EXPECT_FALSE(c.autoTarget());
  EXPECT_EQ(c.pumpPower(), 40);
  EXPECT_EQ(c.fanPower(), 30);
  // Other commands still work.
  ASSERT_TRUE(c.receive(hexBytes("830002010902002a000002640000040030")));
  EXPECT_EQ(c.mode(), 3);
}

TEST(Rssi, ListUsedInTurn) {
  CoolerConfig config;
  config.rssi = {-60, -72, -81};
  Cooler c(config);
  std::vector<int> seen;
  for (int i = 0; i < 5; ++i) seen.push_back(c.nextRssi());
  EXPECT_EQ(seen, (std::vector<int>{-60, -72, -81, -60, -72}));
}

}  // namespace
