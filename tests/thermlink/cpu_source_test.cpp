// The CPU temperature through channel "local", and the hardware access opened at load.
#include <gtest/gtest.h>
#include <sched.h>
#include <unistd.h>

#include <cmath>
#include <filesystem>

#include "bridge_client.h"
#include "console.h"
#include "read_cpu_info.h"
#include "simworld/world.h"

namespace thermlink {
namespace {

using polarune::engine::MethodReply;
using test::BridgeClient;

class CpuTemperature : public ::testing::Test {
 protected:
  // The active world outlives a test, so it is cleared here to keep its readings out of the next
  // one.
  void TearDown() override { polarune::sim::setActiveWorld(std::nullopt); }
};

TEST_F(CpuTemperature, SimulatedWorldReadingsAreRoundedToWholeDegrees) {
  polarune::sim::World world;
  world.cpuTemperatures = {45.4, 50.5, 61.7, -2.6};
  polarune::sim::setActiveWorld(world);
  BridgeClient bridge;
  // Four readings serve five calls: the fifth starts again at 45.4 and gives 45. Halves go up,
  // 50.5 to 51, and -2.6 becomes -3.
  for (double expected : {45.0, 51.0, 62.0, -3.0, 45.0}) {
    const MethodReply reply = bridge.call("cpuTemper");
    ASSERT_TRUE(reply.ok());
    ASSERT_TRUE(reply.value.is<double>());
    EXPECT_EQ(*reply.value.get<double>(), expected);
  }
}

TEST_F(CpuTemperature, RealSourceRepliesWholeDegreesAndComplainsOnlyOnce) {
  // With no world active, the reading comes from the machine itself, so the checks below must hold
  // with or without a sensor.
  polarune::sim::setActiveWorld(std::nullopt);
  BridgeClient bridge;
  std::vector<double> readings;
  for (int tick = 0; tick < 3; ++tick) {
    const MethodReply reply = bridge.call("cpuTemper");
    ASSERT_TRUE(reply.ok());
    ASSERT_TRUE(reply.value.is<double>());
    readings.push_back(*reply.value.get<double>());
  }
  std::size_t complaints = 0;
  for (const std::string& line : bridge.lines()) {
    if (line.rfind("cpuTemper: ", 0) == 0) ++complaints;
  }
  for (double reading : readings) EXPECT_EQ(reading, std::round(reading));
  // The first reading decides which case applies: 0.0 is taken as no usable sensor, and then
  // exactly one complaint is due over three calls.
  if (readings.front() == 0.0) {
    // No usable sensor here: 0.0 every time and one line, not one per tick.
    EXPECT_EQ(readings, std::vector<double>(3, 0.0));
    EXPECT_EQ(complaints, 1u);
  } else {
    EXPECT_EQ(complaints, 0u);
  }
}

cpu_set_t Affinity() {
  // Process id 0 asks about the calling thread. The set is cleared first, so it has a defined
  // value even if the query fails.
  cpu_set_t set;
  CPU_ZERO(&set);
  sched_getaffinity(0, sizeof set, &set);
  return set;
}

TEST(ReadCpuInfo, PinsTheProcessOnlyWhenTheDeviceOpens) {
  const cpu_set_t before = Affinity();
  {
    std::vector<std::string> printed;
    SetConsoleObserver([&printed](const std::string& line) { printed.push_back(line); });
    ReadCpuInfo missing("/nonexistent/cpu/0/msr");
    // Removed before `printed` goes out of scope, since the observer refers to it.
    SetConsoleObserver({});
    EXPECT_FALSE(missing.opened());
    EXPECT_EQ(printed, std::vector<std::string>{"DLL Load Error!"});
    const cpu_set_t after = Affinity();
    EXPECT_TRUE(CPU_EQUAL(&before, &after));
  }
  // Pinning needs processor 0 in the allowed set. The check comes this late so that the
  // failed-open half above still runs everywhere.
  if (!CPU_ISSET(0, &before)) GTEST_SKIP() << "processor 0 is not available to this process";
  // This style starts the test program afresh for the child instead of carrying on from a plain
  // fork, which is risky once threads exist. The child exits with 0 if the device opened and
  // processor 0 is the single one left, otherwise with 1.
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  // A device that opens pins every thread to the first processor; in a child, so this test
  // process keeps its own affinity.
  EXPECT_EXIT(
      {
        ReadCpuInfo opened("/dev/null");
        const cpu_set_t after = Affinity();
        _exit(opened.opened() && CPU_COUNT(&after) == 1 && CPU_ISSET(0, &after) ? 0 : 1);
      },
      ::testing::ExitedWithCode(0), "");
}

}  // namespace
}  // namespace thermlink
