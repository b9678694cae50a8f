/*
 * Turns hexadecimal text into bytes, two characters to a byte, or gives nullopt and a reason when
 * it is too long or a pair is not hexadecimal.
 */
#include "hex_text.h"

namespace thermlink {
namespace {

int HexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

}  // namespace

std::optional<std::vector<std::uint8_t>> ParseHexCommand(std::string_view text,
                                                         std::string* problem) {
  // Checked first, so the result never exceeds kMaxCommandBytes, which WriteHex relies on for its
  // fixed buffer.
  if (text.size() > 2 * kMaxCommandBytes) {
    if (problem) *problem = "longer than " + std::to_string(2 * kMaxCommandBytes) + " characters";
    return std::nullopt;
  }
  std::vector<std::uint8_t> bytes;
  bytes.reserve(text.size() / 2);
  for (std::size_t i = 0; i + 1 < text.size(); i += 2) {
    const int high = HexDigit(text[i]);
    const int low = HexDigit(text[i + 1]);
    if (high < 0 || low < 0) {
      if (problem)
        *problem = "characters " + std::to_string(i) + " and " + std::to_string(i + 1) +
                   " are not a hexadecimal pair";
      return std::nullopt;
    }
    // For "4e" this is 4 * 16 + 14 = 78.
    bytes.push_back(static_cast<std::uint8_t>(high * 16 + low));
  }
  return bytes;
}

}  // namespace thermlink
