// Algorithm::toHex(): the parameter block as the cooler lays it out in bytes 3 to 19 of a
// block command. Defined here, beside the frame reader it mirrors, so the two directions of
// the layout change together.
#include <array>

#include "models/algorithm.h"
#include "protocol/hex_text.h"

namespace {

// Writes a 16-bit parameter high byte first; a value above 65535 keeps its low 16 bits.
void putWord(std::array<int, 20>& bytes, int at, int value) {
  bytes[at] = (value >> 8) & 0xff;
  bytes[at + 1] = value & 0xff;
}

// One side (pump or fan) of the block: its algorithm number at `at`, parameters after it.
void putSide(std::array<int, 20>& bytes, int at, int algorithm, int param, int min, int max) {
  bytes[at] = algorithm;
  switch (algorithm) {
    case 1:  // linear: maximum, minimum, 16-bit parameter
      bytes[at + 1] = max;
      bytes[at + 2] = min;
      putWord(bytes, at + 3, param);
      break;
    case 2:  // power: one byte, in the second position
      bytes[at + 2] = param;
      break;
    case 3:  // fitted: 16-bit parameter
    case 4:
      putWord(bytes, at + 1, param);
      break;
    default:
      break;  // unknown algorithms send zero parameters
  }
}

}  // namespace

namespace polarune::app {

std::string Algorithm::toHex() const {
  std::array<int, 20> bytes{};
  bytes[3] = controlKind;
  bytes[4] = coolValue;
  putSide(bytes, 5, waterAlgorithm, waterParam, waterMin, waterMax);
  putSide(bytes, 10, fanAlgorithm, fanParam, fanMin, fanMax);
  return protocol::bytesToHex(std::span<const int>(bytes).subspan(3));
}

}  // namespace polarune::app
