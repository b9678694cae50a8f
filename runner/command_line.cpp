/*
 * Picks out the runner's own options and supplies the texts for the help and version options,
 * leaving the printing to the caller.
 */
#include "command_line.h"

namespace polarune::runner {

// Order and repeats make no difference, and other arguments, --debug among them, are passed over
// without an error: {"-h", "x"} sets only `help`.
CommandLine parseCommandLine(const std::vector<std::string>& arguments) {
  CommandLine line;
  for (const std::string& a : arguments) {
    if (a == "--help" || a == "-h") line.help = true;
    if (a == "--version") line.version = true;
    if (a == "--background") line.background = true;
  }
  return line;
}

std::string usageText() {
  return "Usage: polarune [--background] [--debug] [--help] [--version]\n"
         "Companion program for the Bluetooth LE liquid cooler: keeps it following the CPU\n"
         "temperature.\n"
         "\n"
         "  --background  start with no window shown; the tray icon brings it back, and the\n"
         "                automatic control runs as usual\n"
         "  --debug       also print debug lines (as POLARUNE_DEBUG=1 does)\n"
         "  --help        print this text and exit\n"
         "  --version     print the version and exit\n"
         "\n"
         "One polarune runs per settings folder ($XDG_CONFIG_HOME/polarune): starting another\n"
         "brings the running one's window to the front.\n";
}

// Starts from a std::string because two string literals cannot be joined with +.
std::string versionText() { return std::string("polarune ") + POLARUNE_VERSION + "\n"; }

}  // namespace polarune::runner
