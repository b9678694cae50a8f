// World files: the minimal format, CPU readings in turn, broken files and their fallback,
// and the demo world.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <set>

#include "coolersim/cooler.h"
#include "diagnostic_lines.h"
#include "simworld/climate.h"
#include "simworld/cpu_temperature.h"
#include "simworld/world.h"

namespace {

using namespace polarune::sim;

// Keys absent from the JSON must leave their faults off, which the last three checks cover.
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

// Defaults depend on the generation: without one a cooler gets generation 3 and mode 1, while an
// explicit generation 0 gives mode 0. A world without cpuTemperature reads 45.
TEST(WorldFile, OptionalKeys) {
  auto w = parseWorld(R"({"radio": false, "coolers": [
      {"name": "Old", "id": "01", "generation": 0},
      {"name": "Flaky", "id": "02", "silentAfterSeconds": 12.5, "rejectWrites": true, "failOpen": true, "ambient": 30}]})",
                      nullptr);
  // The problem pointer may be null when the caller does not want the message.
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

// The options other features test against, each as the documentation writes it.
TEST(WorldFile, RoomSignalFaultAndLimitOptions) {
  std::string problem;
  auto w = parseWorld(R"({"ambient": 30, "humidity": 65, "coolers": [
      {"name": "A", "id": "01", "rssi": -60, "ignoreAutoCommands": true,
       "limits": {"coolValue": [0, 4], "fanParam": [20, 60]}},
      {"name": "B", "id": "02", "ambient": 22, "rssi": [-60, -72, -90],
       "flap": {"silentAfterSeconds": 40, "backAfterSeconds": 20}, "silentAfterSeconds": 100}]})",
                      &problem);
  ASSERT_TRUE(w) << problem;
  EXPECT_DOUBLE_EQ(w->ambient, 30);
  EXPECT_EQ(w->humidity, 65);
  const auto& a = w->coolers[0];
  EXPECT_DOUBLE_EQ(a.ambient, 30) << "a cooler takes the room's temperature";
  // A single number is stored as a list of one, so readers of rssi deal with one form only. Cooler
  // B shows the list form.
  EXPECT_EQ(a.rssi, std::vector<int>{-60});
  EXPECT_TRUE(a.ignoreAutoCommands);
  // Limits are keyed by block field and only the fields named in the JSON get an entry; each pair
  // is read as minimum, then maximum.
  ASSERT_EQ(a.limits.size(), 2u);
  EXPECT_EQ(a.limits.at(polarune::coolersim::BlockField::coolValue).max, 4);
  EXPECT_EQ(a.limits.at(polarune::coolersim::BlockField::fanParam).min, 20);
  EXPECT_FALSE(a.flap);
  const auto& b = w->coolers[1];
  EXPECT_DOUBLE_EQ(b.ambient, 22);
  EXPECT_EQ(b.rssi, (std::vector<int>{-60, -72, -90}));
  EXPECT_FALSE(b.ignoreAutoCommands);
  // An ASSERT, since the next lines dereference the optional.
  ASSERT_TRUE(b.flap);
  EXPECT_DOUBLE_EQ(b.flap->silentAfterSeconds, 40);
  EXPECT_DOUBLE_EQ(b.flap->backAfterSeconds, 20);
  // The cooler's own silentAfterSeconds and the one inside flap are separate settings: 100 here
  // and 40 there must not overwrite each other.
  EXPECT_EQ(b.silentAfterSeconds, 100);
}

// Steps are expanded while parsing: three values held for three readings each become nine plain
// entries, so code that consumes readings needs no notion of steps.
TEST(WorldFile, CpuStepsHoldEachValue) {
  auto w = parseWorld(R"({"cpuTemperature": {"steps": [5, 55, 105], "readingsEach": 3}})", nullptr);
  ASSERT_TRUE(w);
  EXPECT_EQ(w->cpuTemperatures, (std::vector<double>{5, 5, 5, 55, 55, 55, 105, 105, 105}));
}

// Checks the formula on its own first, then the room functions, which take their values from the
// active world.
TEST(Climate, DewPointAndRoom) {
  struct Case {
    double celsius, humidity, dew;
  };
  // Dew points as psychrometric tables give them, to a tenth of a degree or so.
  for (const Case c : {Case{26, 50, 14.8}, Case{20, 50, 9.3}, Case{30, 80, 26.2},
                       Case{25, 65, 18.0}, Case{10, 100, 10.0}}) {
    const auto dew = dewPoint(c.celsius, c.humidity);
    ASSERT_TRUE(dew);
    EXPECT_NEAR(*dew, c.dew, 0.15) << c.celsius << " " << c.humidity;
  }
  // Perfectly dry air has no dew point, so the result is empty rather than a number.
  EXPECT_FALSE(dewPoint(20, 0));

  // The active world is shared by the whole process. Each call replaces the previous world
  // completely, so the humidity of 70 does not survive into the next one.
  setActiveWorld(*parseWorld(R"({"ambient": 24, "humidity": 70})", nullptr));
  EXPECT_EQ(roomTemperature(), 24);
  EXPECT_EQ(roomHumidity(), 70);
  EXPECT_NEAR(roomDewPoint().value(), 18.3, 0.15);
  // With a temperature but no humidity the dew point cannot be worked out and stays empty.
  setActiveWorld(*parseWorld(R"({"ambient": 24})", nullptr));
  EXPECT_FALSE(roomDewPoint());
  // Clears the shared world again, so that tests running later in this process do not inherit it.
  setActiveWorld(std::nullopt);
  EXPECT_FALSE(roomTemperature());
}

// Reading in turn advances a position in the list and starts over at its end; asking for the
// current value does not advance it.
TEST(WorldFile, CpuReadingsAreUsedInTurnAndRepeat) {
  auto w = parseWorld(R"({"cpuTemperature": [40, 50.5, 60]})", nullptr);
  ASSERT_TRUE(w);
  setActiveWorld(*w);
  EXPECT_TRUE(simulationSelected());
  // Before anything has been read, the current value is the first in the list.
  EXPECT_EQ(currentCpuTemperature(), 40);
  std::vector<double> seen;
  for (int i = 0; i < 7; ++i) seen.push_back(nextCpuTemperature().value());
  EXPECT_EQ(seen, (std::vector<double>{40, 50.5, 60, 40, 50.5, 60, 40}));
  // Seven readings of a list of three end on the first value again. The current value is the one
  // last handed out, 40, and not the 50.5 that comes next.
  EXPECT_EQ(currentCpuTemperature(), 40);

  setActiveWorld(std::nullopt);
  EXPECT_FALSE(simulationSelected());
  EXPECT_FALSE(nextCpuTemperature());
}

// One faulty world file and a piece of text that its error message has to contain.
struct BrokenCase {
  const char* json;
  const char* mentions;  // the key or problem the message names
};

class BrokenWorldTest : public testing::TestWithParam<BrokenCase> {};

// A broken file must not stop the program: readWorldFile returns a usable world and reports the
// problem as one line on stderr.
TEST_P(BrokenWorldTest, NamesFileAndProblemAndFallsBack) {
  // The process id keeps test processes that run at the same time from overwriting each other's
  // file.
  const auto path = std::filesystem::temp_directory_path() /
                    ("polarune-world-" + std::to_string(::getpid()) + ".json");
  // The stream is a temporary that is destroyed at the end of this statement, so the text is
  // flushed and the file closed before it is read.
  std::ofstream(path) << GetParam().json;
  // Capturing starts just before the read and ends right after it, so that only the reader's own
  // output is judged.
  testing::internal::CaptureStderr();
  const World w = readWorldFile(path.string());
  const std::string err = testing::internal::GetCapturedStderr();
  std::filesystem::remove(path);

  // The fallback world has the radio on and no coolers, so scans work but find nothing.
  EXPECT_TRUE(w.radio);
  EXPECT_TRUE(w.coolers.empty());
  EXPECT_TRUE(polarune::test::isOneLineSaying(err, {path.string(), GetParam().mentions}));
}

// The expected text is the path of the offending key where one exists, with list positions counted
// from 0: in [40, "hot"] the fault is at cpuTemperature[1]. For a repeated id the later cooler is
// blamed, and a limit whose minimum exceeds its maximum, as in [9, 2], is refused.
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
        BrokenCase{R"({"humidity": 120})", "humidity"},
        // Temperatures outside what a CPU or a room can read.
        BrokenCase{R"({"cpuTemperature": 1e308})", "cpuTemperature: must be between -40 and 150"},
        BrokenCase{R"({"cpuTemperature": [40, -41]})", "cpuTemperature[1]"},
        BrokenCase{R"({"cpuTemperature": {"steps": [40, 151]}})", "cpuTemperature.steps[1]"},
        BrokenCase{R"({"ambient": -300})", "ambient: must be between -40 and 60"},
        BrokenCase{R"({"coolers": [{"name": "A", "id": "1", "ambient": 61}]})",
                   "coolers[0].ambient"},
        BrokenCase{R"({"cpuTemperature": {"steps": []}})", "cpuTemperature.steps"},
        BrokenCase{R"({"cpuTemperature": {"steps": [40], "readingsEach": 0}})", "readingsEach"},
        BrokenCase{R"({"coolers": [{"name": "A", "id": "1", "rssi": 10}]})", "coolers[0].rssi"},
        BrokenCase{R"({"coolers": [{"name": "A", "id": "1", "rssi": [-60, "x"]}]})", "rssi[1]"},
        BrokenCase{R"({"coolers": [{"name": "A", "id": "1", "flap": {"silentAfterSeconds": 4}}]})",
                   "backAfterSeconds"},
        BrokenCase{R"({"coolers": [{"name": "A", "id": "1", "limits": {"speed": [0, 1]}}]})",
                   "limits.speed"},
        BrokenCase{R"({"coolers": [{"name": "A", "id": "1", "limits": {"fanMin": [9, 2]}}]})",
                   "limits.fanMin"},
        BrokenCase{R"({"coolers": [{"name": "A", "id": "1", "ignoreAutoCommands": "yes"}]})",
                   "ignoreAutoCommands"},
        BrokenCase{
            R"({"coolers": [{"name": "A", "id": "0123456789012345678901234567890123456789012345678901234567890123456789012345678901234567890123456789"}]})",
            "longer"}));

// Other work copies the documented examples: every JSON block of the document must parse.
TEST(WorldFile, DocumentedExamplesParse) {
  std::ifstream doc(SIM_WORLD_DOC);
  ASSERT_TRUE(doc) << SIM_WORLD_DOC;
  std::string line;
  std::string block;
  bool inJson = false;
  int examples = 0;
  // Collects the lines between an opening json fence and the next closing fence. Fences must match
  // the whole line, so an indented fence or one with trailing blanks is not recognised.
  while (std::getline(doc, line)) {
    if (!inJson && line == "```json") {
      inJson = true;
      block.clear();
    } else if (inJson && line == "```") {
      inJson = false;
      ++examples;
      std::string problem;
      // An EXPECT, so that one bad example does not hide problems in the later ones.
      EXPECT_TRUE(parseWorld(block, &problem)) << problem << "\n" << block;
    } else if (inJson) {
      block += line + "\n";
    }
  }
  // A block without its closing fence would never reach the parser, and its contents would go
  // unchecked.
  EXPECT_FALSE(inJson) << "an example is not closed";
  // Keeps the test from passing without having parsed anything, for instance after the fences are
  // rewritten.
  EXPECT_GT(examples, 0);
}

TEST(WorldFile, MissingFileFallsBack) {
  testing::internal::CaptureStderr();
  const World w = readWorldFile("/nonexistent/world.json");
  const std::string err = testing::internal::GetCapturedStderr();
  EXPECT_TRUE(w.coolers.empty());
  EXPECT_NE(err.find("/nonexistent/world.json"), std::string::npos);
}

// The flags gather what at least one cooler must offer, while the ambient check applies to every
// cooler.
TEST(DemoWorld, HasCoolersOfBothProtocolsAWeakSignalAndAVaryingCpu) {
  const World w = demoWorld();
  // Sets drop duplicates: as many ids as coolers means that all ids differ, and two entries in
  // protocols mean that both old and new protocols occur.
  std::set<std::string> ids;
  std::set<bool> protocols;
  bool x1 = false;
  bool weak = false;
  for (const auto& c : w.coolers) {
    ids.insert(c.id);
    protocols.insert(c.generation > 0);
    x1 = x1 || (c.name == "Polarune-X1" && c.generation == 3 && c.mode == 4);
    // Weak means that each listed strength lies below -85; one stronger value in the list rules
    // the cooler out.
    weak = weak || std::all_of(c.rssi.begin(), c.rssi.end(), [](int r) { return r < -85; });
    EXPECT_DOUBLE_EQ(c.ambient, w.ambient) << c.name;
  }
  EXPECT_EQ(ids.size(), w.coolers.size());
  EXPECT_EQ(protocols.size(), 2u);
  EXPECT_TRUE(x1) << "a new-protocol cooler in automatic mode";
  EXPECT_TRUE(weak);
  ASSERT_TRUE(w.humidity);

  // The automatic cooler cools: through the demo's CPU readings its plates stay below the
  // room once they have settled.
  polarune::coolersim::Cooler automatic(w.coolers.front());
  // Runs through the CPU readings twice, the modulo wrapping the index, with 1.5 simulated seconds
  // per reading. No real time passes.
  for (std::size_t i = 0; i < 2 * w.cpuTemperatures.size(); ++i) {
    automatic.setCpuTemperature(w.cpuTemperatures[i % w.cpuTemperatures.size()]);
    automatic.advance(std::chrono::milliseconds(1500));
    // The first 40 steps, 60 simulated seconds, are left for settling. From then on the plate must
    // be more than one degree below the room while the water is warmer than the room.
    if (i >= 40) {
      ASSERT_LT(automatic.thermal().rightPlate(), w.ambient - 1) << i;
      ASSERT_GT(automatic.thermal().water(), w.ambient) << i;
    }
  }
  const auto [lo, hi] = std::minmax_element(w.cpuTemperatures.begin(), w.cpuTemperatures.end());
  // Together with the loop below this asks for a wide but smooth curve: a swing of over 10 degrees
  // in steps of less than 3.
  EXPECT_GT(*hi - *lo, 10);
  for (std::size_t i = 1; i < w.cpuTemperatures.size(); ++i) {
    EXPECT_LT(std::abs(w.cpuTemperatures[i] - w.cpuTemperatures[i - 1]), 3)
        << "readings vary slowly";
  }
}

}  // namespace
