// The hexadecimal text of a "cmd" call, as the bridge turns it into the bytes it writes. An
// accepted text gives one byte per pair of characters, and writing those bytes back as hex
// gives the text again (up to letter case and an ignored last odd character).
#include <cctype>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "hex_text.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  std::string problem;
  const auto bytes = thermlink::ParseHexCommand(text, &problem);
  if (!bytes) {
    if (problem.empty()) std::abort();
    return 0;
  }
  if (bytes->size() != text.size() / 2 || bytes->size() > thermlink::kMaxCommandBytes) std::abort();
  static const char digits[] = "0123456789abcdef";
  for (std::size_t i = 0; i < bytes->size(); ++i) {
    const auto b = (*bytes)[i];
    if (std::tolower(static_cast<unsigned char>(text[2 * i])) != digits[b >> 4] ||
        std::tolower(static_cast<unsigned char>(text[2 * i + 1])) != digits[b & 0xf]) {
      std::abort();
    }
  }
  return 0;
}
