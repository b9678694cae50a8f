// The bridge's pure pieces: hex command text, the argument accessor and the choice of the CPU
// temperature sensor.
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "dispatch.h"
#include "hex_text.h"
#include "sensor_choice.h"

namespace thermlink {
namespace {

using polarune::engine::MethodCall;
using polarune::engine::Value;
using polarune::engine::ValueList;
using polarune::engine::ValueMap;

// An empty vector means the text was accepted and holds no bytes; nullopt means it was refused.
struct HexCase {
  std::string text;
  std::optional<std::vector<std::uint8_t>> bytes;
};

TEST(ParseHexCommand, PairsBecomeBytesAndBadTextIsRefused) {
  // The length limit counts characters before pairing: 400 give 200 bytes, while 401 are refused
  // even though the odd last one would have been dropped. Pairs are taken strictly from the left,
  // so "12-3" fails at its second pair, "-3", and a leading space or "0x" is not skipped. The
  // explicit length 2 keeps the NUL inside the last text.
  const std::vector<HexCase> cases = {
      {"400010500a00", std::vector<std::uint8_t>{0x40, 0x00, 0x10, 0x50, 0x0A, 0x00}},
      {"ABC", std::vector<std::uint8_t>{0xAB}},
      {"", std::vector<std::uint8_t>{}},
      {"fFaA09", std::vector<std::uint8_t>{0xFF, 0xAA, 0x09}},
      {"ab!", std::vector<std::uint8_t>{0xAB}},  // a last odd character is ignored, whatever it is
      {std::string(400, 'f'), std::vector<std::uint8_t>(200, 0xFF)},
      {std::string(401, 'f'), std::nullopt},
      {"4G", std::nullopt},
      {"0x10", std::nullopt},
      {" 1", std::nullopt},
      {"12-3", std::nullopt},
      {std::string("1\0", 2), std::nullopt},
  };
  for (const HexCase& c : cases) {
    // A fresh string for each case, so a message from an earlier refusal cannot satisfy the check
    // below, which wants a message exactly when the text is refused.
    std::string problem;
    EXPECT_EQ(ParseHexCommand(c.text, &problem), c.bytes) << "text: " << c.text;
    EXPECT_EQ(problem.empty(), c.bytes.has_value()) << "text: " << c.text;
  }
}

// Three outcomes are told apart: the text itself, "" when there is no such entry or no map at all,
// and nullopt when the entry exists but is not text.
struct ArgumentCase {
  const char* name;
  Value arguments;
  std::optional<std::string> expected;
};

TEST(StringArgument, ReadsATextEntryOfAMap) {
  const std::vector<ArgumentCase> cases = {
      {"text entry", ValueMap{{"hex", "0a0b"}}, "0a0b"},
      {"empty text entry", ValueMap{{"hex", ""}}, ""},
      {"key absent", ValueMap{{"name", "x"}}, ""},
      {"key in another case", ValueMap{{"Hex", "0a"}}, ""},
      {"no arguments", Value(), ""},
      {"a text instead of a map", Value("0a0b"), ""},
      {"a list instead of a map", ValueList{Value("hex"), Value("0a")}, ""},
      {"integer entry", ValueMap{{"hex", std::int32_t{10}}}, std::nullopt},
      {"bool entry", ValueMap{{"hex", true}}, std::nullopt},
      {"null entry", ValueMap{{"hex", Value()}}, std::nullopt},
  };
  for (const ArgumentCase& c : cases) {
    EXPECT_EQ(StringArgument(MethodCall{"cmd", c.arguments}, "hex"), c.expected) << c.name;
  }
}

// `chosen` is an index into `table`, so reordering a table means changing its expected number too.
struct SensorCase {
  const char* machine;
  std::vector<SensorCandidate> table;  // as libsensors listed it on that machine
  std::optional<std::size_t> chosen;
};

TEST(ChooseCpuSensor, PrefersThePackageSensorOverEverythingElse) {
  // In most tables the wanted sensor stands behind a less suitable one, so taking the first entry
  // would fail. On the Intel desktop, index 3 (the package) beats the firmware zone at 0 and the
  // core at 2; with both Ryzen readings, Tdie at 1 beats Tctl at 0. Of two equal firmware zones,
  // the first is chosen.
  const std::vector<SensorCase> cases = {
      {"Intel desktop",
       {{"acpitz", "temp1"},
        {"nvme", "Composite"},
        {"coretemp", "Core 0"},
        {"coretemp", "Package id 0"},
        {"coretemp", "Core 1"}},
       3},
      {"Intel on an old kernel", {{"coretemp", "Core 0"}, {"coretemp", "Physical id 0"}}, 1},
      {"Ryzen with both", {{"k10temp", "Tctl"}, {"k10temp", "Tdie"}, {"k10temp", "Tccd1"}}, 1},
      {"Ryzen", {{"amdgpu", "edge"}, {"k10temp", "Tctl"}, {"k10temp", "Tccd1"}}, 1},
      {"zenpower driver", {{"zenpower", "Tccd1"}, {"zenpower", "Tdie"}}, 1},
      {"only the package thermal zone", {{"iwlwifi_1", "temp1"}, {"x86_pkg_temp", "temp1"}}, 1},
      {"Raspberry Pi", {{"rpi_volt", "in0"}, {"cpu_thermal", "temp1"}}, 1},
      {"firmware zone is the last resort",
       {{"acpitz", "temp1"}, {"acpitz", "temp2"}, {"nvme", "Composite"}},
       0},
      {"package sensor beats the thermal zone",
       {{"x86_pkg_temp", "temp1"}, {"coretemp", "Package id 0"}},
       1},
      {"coretemp cores alone are not the package",
       {{"coretemp", "Core 0"}, {"coretemp", "Core 1"}},
       std::nullopt},
      {"no CPU sensor", {{"nvme", "Composite"}, {"amdgpu", "edge"}}, std::nullopt},
      {"no sensors at all", {}, std::nullopt},
  };
  for (const SensorCase& c : cases) {
    EXPECT_EQ(ChooseCpuSensor(c.table), c.chosen) << c.machine;
  }
}

}  // namespace
}  // namespace thermlink
