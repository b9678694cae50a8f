#include "protocol/hex_text.h"

#include "common/util.h"

namespace polarune::app::protocol {

std::string bytesToHex(std::span<const int> values) {
  std::string text;
  text.reserve(values.size() * 2);
  for (int v : values) {
    // Euclidean remainder: -1 becomes 255, 300 becomes 44.
    text += Util::intToHex(((v % 256) + 256) % 256);
  }
  return text;
}

}  // namespace polarune::app::protocol
