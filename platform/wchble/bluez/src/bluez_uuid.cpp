/*
 * Reduces BlueZ's textual 128-bit UUIDs to their 16-bit form, giving no value for those not built
 * on the Bluetooth base UUID.
 */
#include "bluez_uuid.h"

#include <cctype>

namespace polarune::wchble::bluez {

namespace {

constexpr std::string_view kBaseSuffix = "-0000-1000-8000-00805f9b34fb";

// Returns -1 for a character that is not a hex digit.
int hexValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  const char lower = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  if (lower >= 'a' && lower <= 'f') return lower - 'a' + 10;
  return -1;
}

bool equalsIgnoringCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    if (std::tolower(static_cast<unsigned char>(a[i])) !=
        std::tolower(static_cast<unsigned char>(b[i])))
      return false;
  }
  return true;
}

}  // namespace

// Accepts either letter case. Text of the wrong length, prefix or suffix yields no value.
std::optional<std::uint16_t> uuid16FromText(std::string_view text) {
  // "0000xxxx" followed by the base suffix: 8 + 28 characters.
  if (text.size() != 8 + kBaseSuffix.size()) return std::nullopt;
  if (text.substr(0, 4) != "0000") return std::nullopt;
  if (!equalsIgnoringCase(text.substr(8), kBaseSuffix)) return std::nullopt;
  unsigned value = 0;
  for (char c : text.substr(4, 4)) {
    const int digit = hexValue(c);
    if (digit < 0) return std::nullopt;
    // For "18f0" the value runs 1, 24, 399, 6384; four digits always fit 16 bits.
    value = value * 16 + static_cast<unsigned>(digit);
  }
  return static_cast<std::uint16_t>(value);
}

}  // namespace polarune::wchble::bluez
