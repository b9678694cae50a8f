#pragma once
// Hex text to bytes for test tables ("4e000101" -> 4e 00 01 01).
#include <cstdint>
#include <stdexcept>
#include <string_view>
#include <vector>

inline std::vector<std::uint8_t> hexBytes(std::string_view hex) {
  if (hex.size() % 2 != 0) throw std::invalid_argument("odd hex text");
  std::vector<std::uint8_t> out;
  for (std::size_t i = 0; i < hex.size(); i += 2) {
    out.push_back(static_cast<std::uint8_t>(std::stoi(std::string(hex.substr(i, 2)), nullptr, 16)));
  }
  return out;
}
