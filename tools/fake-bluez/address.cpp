/*
 * Checks and upper-cases device addresses, and turns them into D-Bus path elements, where a colon
 * is not allowed.
 */
#include "address.h"

#include <cctype>

namespace polarune::fakebluez {

std::optional<std::string> normalisedAddress(std::string_view text) {
  if (text.size() != 17) return std::nullopt;
  std::string out(text);
  for (std::size_t i = 0; i < out.size(); ++i) {
    const auto c = static_cast<unsigned char>(out[i]);
    // Indexes 2, 5, 8, 11 and 14 must hold colons, the other twelve hex digits.
    if (i % 3 == 2) {
      if (c != ':') return std::nullopt;
    } else {
      if (!std::isxdigit(c)) return std::nullopt;
      out[i] = static_cast<char>(std::toupper(c));
    }
  }
  return out;
}

std::string devicePath(const std::string& adapterPath, const std::string& address) {
  std::string tail = address;
  for (char& c : tail) {
    if (c == ':') c = '_';
  }
  return adapterPath + "/dev_" + tail;
}

}  // namespace polarune::fakebluez
