#pragma once
// Byte layouts of the frames the cooler notifies. Every frame is 20 bytes, the payload of one
// notification; positions not named stay 0.
#include <array>
#include <cstdint>
#include <string>

#include "coolersim/cooler.h"

namespace polarune::coolersim {

struct StatusValues {
  int generation = 0;
  int mode = 0;
  std::array<int, 3> modeDifferences{};
  double leftPlate = 0;
  double rightPlate = 0;
  double ambient = 0;
  double water = 0;
  int pumpPower = 0;
  int fanPower = 0;
};

// Kind 73: b2 = 17, b3-b5 mode differences, b10/b11 plates, b13 mode, b14 plate, b16 ambient,
// b17 water.
Bytes oldStatusFrame(const StatusValues& v);
// Kind 192: b2 generation, b3 mode, b4/b5 plates, b8 ambient, b9 water, b13 pump, b14 fan.
Bytes newStatusFrame(const StatusValues& v);
// Kind 194: b1-b6 the identifier's first six hex pairs, b7.b8 and b9.b10 the firmware numbers.
Bytes deviceInfoFrame(const std::string& id, double firmware1, double firmware2);
// Kind 78: b3-b6 the power in milliwatts, high byte first.
Bytes powerReportFrame(std::uint32_t milliwatts);
// Kinds 129-131: b3-b19 the block.
Bytes blockFrame(std::uint8_t kind, const Block& block);

// A temperature as a frame byte: rounded, limited to 0..255.
std::uint8_t temperatureByte(double celsius);

}  // namespace polarune::coolersim
