// The command texts and the frame readers as pure functions, checked against the cooler's
// byte tables.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "models/algorithm.h"
#include "protocol/cpu_range.h"
#include "protocol/device_commands.h"
#include "protocol/frame_parsing.h"

namespace polarune::app {
namespace {

// Takes each part as algorithm, parameter, minimum, maximum, which is not the order on the wire:
// there the maximum comes first. So block(2, 30, 1, 300, 20, 80, ...) starts 02 1e 01 50 14 012c,
// with 0x50 = 80 ahead of 0x14 = 20.
Algorithm block(int kind, int cool, int wa, int wp, int wmin, int wmax, int fa, int fp, int fmin,
                int fmax) {
  Algorithm a;
  a.controlKind = kind;
  a.coolValue = cool;
  a.waterAlgorithm = wa;
  a.waterParam = wp;
  a.waterMin = wmin;
  a.waterMax = wmax;
  a.fanAlgorithm = fa;
  a.fanParam = fp;
  a.fanMin = fmin;
  a.fanMax = fmax;
  return a;
}

// Reads two digits at a time, so "012c" gives 1 and 44. The bound i + 1 < size drops a lone last
// digit and keeps an empty text from underflowing.
std::vector<int> bytesOf(const std::string& hex) {
  std::vector<int> bytes;
  for (std::size_t i = 0; i + 1 < hex.size(); i += 2)
    bytes.push_back(std::stoi(hex.substr(i, 2), nullptr, 16));
  return bytes;
}

TEST(AlgorithmToHex, LaysOutEachAlgorithmsParameters) {
  struct Case {
    const char* what;
    Algorithm block;
    const char* hex;
  };
  // A block is 17 bytes: kind, cool value, then the pump's algorithm with four bytes and the fan's
  // with four, then zeros. Algorithm 1 fills its four with maximum, minimum and a 16-bit
  // parameter. The others listed put the parameter first and leave the limits out, so the 9 and 9
  // of the power pump never appear. Algorithm 2 keeps just the low byte of its parameter: 258 is
  // sent as 0002, while the fitted fan's 0x0102, the same number, goes out whole.
  const std::vector<Case> cases = {
      {"default block", Algorithm{}, "0100020000000002000000000000000000"},
      {"linear pump, power fan", block(2, 30, 1, 300, 20, 80, 2, 60, 0, 0),
       "021e015014012c02003c00000000000000"},
      {"power pump, linear fan", block(1, 5, 2, 42, 9, 9, 1, 0x1234, 10, 90),
       "010502002a0000015a0a12340000000000"},
      {"fitted pump and fan", block(3, 0, 3, 0xabcd, 1, 2, 4, 0x0102, 3, 4),
       "030003abcd000004010200000000000000"},
      {"unknown algorithms send zero parameters", block(1, 0, 7, 99, 1, 2, 0, 99, 3, 4),
       "0100070000000000000000000000000000"},
      {"single bytes wrap modulo 256", block(257, 300, 1, 0, 256, 511, 2, 258, 0, 0),
       "012c01ff00000002000200000000000000"},
      {"16-bit parameters keep their low 16 bits", block(1, 0, 3, 0x12345, 0, 0, 1, 0x1ffff, 0, 0),
       "01000323450000010000ffff0000000000"},
  };
  for (const auto& c : cases) EXPECT_EQ(c.block.toHex(), c.hex) << c.what;
}

TEST(ParsingAlgorithm, IsTheInverseOfToHexForAlgorithmsOneToFour) {
  // These blocks hold only what the bytes can carry, or the round trip would lose something:
  // limits are zero unless the algorithm is 1, and a parameter of algorithm 2 stays below 256.
  const std::vector<Algorithm> blocks = {
      Algorithm{},
      block(2, 30, 1, 300, 20, 80, 2, 60, 0, 0),
      block(3, 255, 3, 65535, 0, 0, 4, 258, 0, 0),
      block(1, 7, 4, 1, 0, 0, 1, 513, 11, 99),
  };
  for (const Algorithm& b : blocks) {
    // toHex gives the block alone, while the parser expects it from index 3 on, so three leading
    // bytes go in front.
    std::vector<int> frame = {0x82, 0, 0};
    for (int byte : bytesOf(b.toHex())) frame.push_back(byte);
    const Algorithm back = protocol::parsingAlgorithm(frame);
    EXPECT_EQ(back.toHex(), b.toHex());
    EXPECT_EQ(back.waterParam, b.waterParam);
    EXPECT_EQ(back.fanParam, b.fanParam);
    EXPECT_EQ(back.waterMin, b.waterMin);
    EXPECT_EQ(back.fanMax, b.fanMax);
  }
}

TEST(ParsingAlgorithm, ReadsTheExpertBlockExampleAndKeepsDefaultsForUnknownAlgorithms) {
  // The parameter is read high byte first: 1 and 0x2c make 256 + 44 = 300. The maximum 0x50 stands
  // before the minimum 0x14.
  const Algorithm a = protocol::parsingAlgorithm(std::vector<int>{
      0x83, 0, 0, 2, 0x1e, 1, 0x50, 0x14, 1, 0x2c, 2, 0, 0x3c, 0, 0, 0, 0, 0, 0, 0});
  EXPECT_EQ(a.controlKind, 2);
  EXPECT_EQ(a.coolValue, 30);
  EXPECT_EQ(a.waterAlgorithm, 1);
  EXPECT_EQ(a.waterMax, 80);
  EXPECT_EQ(a.waterMin, 20);
  EXPECT_EQ(a.waterParam, 300);
  EXPECT_EQ(a.fanAlgorithm, 2);
  EXPECT_EQ(a.fanParam, 60);

  // The pump's algorithm is 9 at index 5 and the fan's is 0 at index 10. Neither is known, so both
  // parts keep the defaults of a new Algorithm, 2 with parameter 0, and the bytes that follow them
  // are not taken as parameters. Kind and cool value are still read.
  const Algorithm unknown =
      protocol::parsingAlgorithm(std::vector<int>{0x81, 0, 0, 3, 9, 9, 1, 2, 3, 4, 0, 5, 6, 7, 8});
  EXPECT_EQ(unknown.controlKind, 3);
  EXPECT_EQ(unknown.coolValue, 9);
  EXPECT_EQ(unknown.waterAlgorithm, 2);
  EXPECT_EQ(unknown.waterParam, 0);
  EXPECT_EQ(unknown.fanAlgorithm, 2);
  EXPECT_EQ(unknown.fanParam, 0);
}

TEST(AutoModeCommand, PlacesTargetPowersAndKind) {
  struct Case {
    int target, water, fan, kind;
    const char* hex;
  };
  // Counting from 0, the kind goes into byte 3, the target into byte 4, the pump power into byte 7
  // and the fan power into byte 12. Each is cut to its low byte and the byte before a power stays
  // 00: in the last case 256 becomes 00, -1 becomes ff and 300 becomes 2c.
  const std::vector<Case> cases = {
      {5, 42, 45, 1, "840002010502002a000002002d000004001e0000"},
      {25, 42, 42, 3, "840002031902002a000002002a000004001e0000"},
      {0, 0, 0, 2, "84000202000200000000020000000004001e0000"},
      {256, -1, 300, 1, "84000201000200ff000002002c000004001e0000"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(protocol::autoModeCommand(c.target, c.water, c.fan, c.kind), c.hex)
        << c.target << " " << c.water << " " << c.fan << " " << c.kind;
  }
}

TEST(ModeSwitchCommands, CarryTheDifferenceByteOrNothing) {
  struct Case {
    bool oldProtocol;
    int modeOrType;
    int difference;
    std::optional<std::string> hex;
  };
  // The old protocol numbers its modes 0 to 2, adds the number to 0x40 and carries the difference
  // in byte 6. The new one numbers its types 1 to 3, adds the number to 0x80 and carries the
  // difference in byte 4. A number outside those ranges, or a difference outside 0 to 255, gives
  // no command at all rather than a wrapped byte.
  const std::vector<Case> cases = {
      {true, 0, 0, "400010500a000064323701025a04500600"},
      {true, 1, 3, "4100105006000364323701026404500600"},
      {true, 2, 255, "420010320600ff64323701026404500600"},
      {true, 0, -1, std::nullopt},
      {true, 1, 256, std::nullopt},
      {true, 3, 3, std::nullopt},
      {false, 1, 3, "810002010302002a000002640000040030"},
      {false, 2, 10, "820002010a02002a000002640000040030"},
      {false, 3, 7, "830002010702002a000002640000040030"},
      {false, 0, 3, std::nullopt},
      {false, 4, 3, std::nullopt},
      {false, 3, -1, std::nullopt},
      {false, 3, 256, std::nullopt},
  };
  for (const auto& c : cases) {
    const auto hex = c.oldProtocol ? protocol::oldModeSwitchCommand(c.modeOrType, c.difference)
                                   : protocol::temperDiffSwitchCommand(c.modeOrType, c.difference);
    EXPECT_EQ(hex, c.hex) << c.oldProtocol << " " << c.modeOrType << " " << c.difference;
    if (hex) {
      EXPECT_EQ(hex->size(), 34u);
    }
  }
}

TEST(ModeSwitchCommands, ValidDifferencesAreThoseThatFitOneByteOrSkipTheSwitch) {
  // Negative values pass this check although the builders return nothing for them; 256 is the
  // first value that fails it.
  for (int d : {-5, -1, 0, 3, 255}) EXPECT_TRUE(protocol::isValidModeDifference(d)) << d;
  for (int d : {256, 1000}) EXPECT_FALSE(protocol::isValidModeDifference(d)) << d;
}

TEST(FrameReaders, PowerAndFirmwareNumbers) {
  // The last four bytes form one number, high byte first, in thousandths: 0x01f4 = 500 gives 0.5.
  // The second frame shows that the number is unsigned, since a signed reading would come out
  // negative.
  EXPECT_DOUBLE_EQ(protocol::powerOfFrame(std::vector<int>{0x4e, 0, 1, 0, 0, 1, 0xf4}), 0.5);
  EXPECT_DOUBLE_EQ(protocol::powerOfFrame(std::vector<int>{0x4e, 0, 1, 0xff, 0xff, 0xff, 0xff}),
                   4294967.295);
  EXPECT_DOUBLE_EQ(protocol::firmwareNumber(7, 5), 7.5);
  EXPECT_LT(protocol::firmwareNumber(7, 4), 7.5);
}

TEST(FrameReaders, RequiredLengthsByKind) {
  struct Case {
    std::vector<int> frame;
    bool complete;
  };
  // Most kinds appear twice, one byte short and then just long enough: 18 bytes for 0x49, 7 for
  // 0x4e, 15 for 0xc0, 11 for 0xc2 and 15 for the parameter blocks. A kind with no rule, such as
  // 0x55, is complete with one byte, but an empty frame never is.
  const std::vector<Case> cases = {
      {{}, false},
      {{0x49, 0, 17, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}, false},
      {{0x49, 0, 17, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}, true},
      {{0x4e, 0, 1, 0, 0, 1}, false},
      {{0x4e, 0, 1, 0, 0, 1, 0xf4}, true},
      {{0xc0, 3, 3, 4, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}, false},
      {{0xc0, 3, 3, 4, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}, true},
      {{0xc2, 1, 2, 3, 4, 5, 6, 7, 5, 2}, false},
      {{0xc2, 1, 2, 3, 4, 5, 6, 7, 5, 2, 0}, true},
      {{0x83, 0, 0, 2, 30, 1, 80, 20, 1, 44, 2, 0, 60, 0}, false},
      {{0x81, 0, 0, 2, 30, 1, 80, 20, 1, 44, 2, 0, 60, 0, 0}, true},
      {{0x55}, true},
  };
  for (const auto& c : cases) {
    // An empty frame has no first byte to read, so its kind prints as -1.
    EXPECT_EQ(protocol::hasRequiredLength(c.frame), c.complete)
        << c.frame.size() << " bytes, kind " << (c.frame.empty() ? -1 : c.frame[0]);
  }
}

TEST(CpuRangeColumn, BandsFromTenDegreesEverythingElseIsTheHottest) {
  const double nan = std::numeric_limits<double>::quiet_NaN();
  struct Case {
    double t;
    int column;
  };
  // From 10 up to 100 the column is the tens digit less one: 35.2 gives 2 and 99.9 gives 8. A
  // reading below 10, a negative one and NaN all land in column 9 with the hottest, so a bad
  // reading never picks a cooler column.
  const std::vector<Case> cases = {
      {9.9, 9},  {10, 0},  {19.99, 0}, {20, 1},
      {35.2, 2}, {45, 3},  {99.9, 8},  {100, 9},
      {150, 9},  {-20, 9}, {nan, 9},   {std::numeric_limits<double>::infinity(), 9},
  };
  for (const auto& c : cases) EXPECT_EQ(protocol::cpuRangeColumn(c.t), c.column) << c.t;
}

}  // namespace
}  // namespace polarune::app
