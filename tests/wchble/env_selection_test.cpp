// Which world POLARUNE_SIM_WORLD selects. Built three times, with the variable unset (empty),
// set to "demo" and set to a world file; EXPECTED_WORLD says which.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "simworld/cpu_temperature.h"
#include "wchble.h"

namespace {

std::vector<std::string> scannedNames() {
  std::vector<WCHBLEDeviceRecord> records(WCHBLE_MAX_DEVICES);
  int32_t count = 0;
  WCHBLEEnumDevice(10, "", records.data(), &count);
  std::vector<std::string> names;
  for (int32_t i = 0; i < count; ++i) names.emplace_back(records[i].name);
  return names;
}

TEST(EnvironmentSelection, PicksTheWorld) {
  const std::string expected = EXPECTED_WORLD;
  ASSERT_EQ(WCHBLEInit(), 0);
  if (expected == "none") {
    EXPECT_FALSE(polarune::sim::simulationSelected());
    EXPECT_FALSE(polarune::sim::nextCpuTemperature());
    return;
  }
  EXPECT_TRUE(polarune::sim::simulationSelected());
  EXPECT_EQ(WCHBLEIsBluetoothOpened(), 1);
  const auto names = scannedNames();
  if (expected == "demo") {
    EXPECT_NE(std::find(names.begin(), names.end(), "Polarune-X1"), names.end());
    EXPECT_GE(names.size(), 2u);
  } else {
    EXPECT_EQ(names, std::vector<std::string>{"Cooler-A"});
    EXPECT_EQ(polarune::sim::nextCpuTemperature(), 45);
  }
}

}  // namespace
