/*
 * Turns the argument vector into an Options in one left-to-right pass, then checks that a bus
 * address was given. Device addresses go through normalisedAddress before they are stored;
 * main.cpp puts the world's cooler ids through the same function, so its lookups in the two sets
 * compare like with like.
 */
#include "options.h"

#include <cstdio>
#include <cstdlib>
#include <string_view>

#include "address.h"

namespace polarune::fakebluez {

std::optional<Options> parseOptions(int argc, char** argv) {
  Options options;
  for (int i = 1; i < argc; ++i) {
    const std::string_view arg = argv[i];
    // Steps i onto the value, so the loop does not read it again as an option.
    auto value = [&]() -> const char* { return i + 1 < argc ? argv[++i] : nullptr; };
    if (arg == "--radio-off") {
      options.radioOff = true;
      continue;
    }
    const char* v = value();
    if (!v) {
      std::fprintf(stderr, "fake-bluez: %s needs a value\n%s", argv[i], kUsage);
      return std::nullopt;
    }
    if (arg == "--bus") {
      options.busAddress = v;
    } else if (arg == "--world") {
      options.world = v;
    } else if (arg == "--never-resolve" || arg == "--stall-connect") {
      auto address = normalisedAddress(v);
      if (!address) {
        std::fprintf(stderr, "fake-bluez: %s is not a device address\n", v);
        return std::nullopt;
      }
      (arg == "--never-resolve" ? options.neverResolve : options.stallConnect).insert(*address);
    } else if (arg == "--tick-ms") {
      // atoi gives 0 for text without a leading number, so "abc" is refused below together with 0
      // and -5.
      options.tickMs = std::atoi(v);
      if (options.tickMs <= 0) {
        std::fprintf(stderr, "fake-bluez: --tick-ms needs a positive number\n");
        return std::nullopt;
      }
    } else {
      std::fprintf(stderr, "fake-bluez: unknown option %s\n%s", argv[i], kUsage);
      return std::nullopt;
    }
  }
  if (options.busAddress.empty()) {
    std::fprintf(stderr, "fake-bluez: --bus is required\n%s", kUsage);
    return std::nullopt;
  }
  return options;
}

}  // namespace polarune::fakebluez
