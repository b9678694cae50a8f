#include <charconv>
#include <cstdlib>
#include <cstring>

#include "bluez_backend.h"

namespace polarune::wchble {

std::unique_ptr<Backend> makeBluezBackend() {
  bluez::Timeouts timeouts;
  // A slow device (or a test that wants a failure quickly) may need another bound on
  // connecting; the value is in milliseconds.
  if (const char* text = std::getenv("POLARUNE_BLUEZ_CONNECT_TIMEOUT_MS")) {
    long value = 0;
    auto [end, error] = std::from_chars(text, text + std::strlen(text), value);
    if (error == std::errc{} && *end == '\0' && value > 0)
      timeouts.connect = std::chrono::milliseconds(value);
  }
  return std::make_unique<bluez::BluezBackend>(timeouts);
}

}  // namespace polarune::wchble
