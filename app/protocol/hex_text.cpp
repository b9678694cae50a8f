#include "protocol/hex_text.h"

namespace polarune::app::protocol {

std::string byteHex(int value) {
  static constexpr char kDigits[] = "0123456789abcdef";
  const int byte = value & 0xff;
  return {kDigits[byte >> 4], kDigits[byte & 0x0f]};
}

std::string bytesToHex(std::span<const int> values) {
  std::string text;
  text.reserve(values.size() * 2);
  for (int v : values) {
    // Euclidean remainder: -1 becomes 255, 300 becomes 44.
    text += byteHex(((v % 256) + 256) % 256);
  }
  return text;
}

}  // namespace polarune::app::protocol
