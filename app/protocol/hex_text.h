#pragma once
// Hex text as the cooler's write path expects it: lowercase, two digits per byte, no
// separators, first byte first.
#include <span>
#include <string>
#include <vector>

namespace polarune::app::protocol {

// The hex text of a built byte array. Each value is taken modulo 256 (a negative value
// wraps the way an unsigned byte does), so every value gives exactly two digits.
std::string bytesToHex(std::span<const int> values);

// The byte values of hex text, two digits per byte. A pair that is not hex, and a last odd
// digit, end the list there.
std::vector<int> hexToValues(const std::string& hex);

}  // namespace polarune::app::protocol
