/*
 * Converts byte lists to hex text and back in the same byte order; reading stops at the first pair
 * it cannot use instead of reporting an error.
 */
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

std::vector<int> hexToValues(const std::string& hex) {
  const auto digit = [](char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
  };
  std::vector<int> values;
  // Comparing i + 1 with the size keeps empty text from underflowing and leaves a lone last digit
  // unread: "ff0" gives only 255.
  for (std::size_t i = 0; i + 1 < hex.size(); i += 2) {
    const int high = digit(hex[i]);
    const int low = digit(hex[i + 1]);
    if (high < 0 || low < 0) break;
    values.push_back(high * 16 + low);
  }
  return values;
}

}  // namespace polarune::app::protocol
