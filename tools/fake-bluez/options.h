#pragma once
// fake-bluez's command line.
#include <optional>
#include <set>
#include <string>

namespace polarune::fakebluez {

struct Options {
  std::string busAddress;      // the bus to serve org.bluez on
  std::string world = "demo";  // a world file, or "demo"
  bool radioOff = false;
  std::set<std::string> neverResolve;  // addresses whose services never resolve
  std::set<std::string> stallConnect;  // addresses whose Connect never answers
  int tickMs = 100;                    // how often the coolers' clocks move
};

inline constexpr const char* kUsage =
    "usage: fake-bluez --bus ADDRESS [--world FILE|demo] [--radio-off]\n"
    "                  [--never-resolve ADDR]... [--stall-connect ADDR]... [--tick-ms N]\n";

// nullopt (and a line on standard error) for a command line it cannot use.
std::optional<Options> parseOptions(int argc, char** argv);

}  // namespace polarune::fakebluez
