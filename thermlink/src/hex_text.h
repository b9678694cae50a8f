#pragma once
// Turning the hexadecimal text of a "cmd" into the bytes written to the cooler.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace thermlink {

// The write buffer holds 200 bytes, so a text holds at most 400 hex digits.
inline constexpr std::size_t kMaxCommandBytes = 200;

// Reads the text two characters at a time, each pair one byte (either letter case); a last odd
// character is ignored, so "ABC" gives {0xAB} and "" gives no bytes. A text longer than 400
// characters, or a pair that is not two hexadecimal digits, gives nullopt and says why in
// `problem`.
std::optional<std::vector<std::uint8_t>> ParseHexCommand(std::string_view text,
                                                         std::string* problem = nullptr);

}  // namespace thermlink
