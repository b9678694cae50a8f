#pragma once
// The options the runner acts on itself. Every argument, these included, still goes to the
// app unchanged; --help and --version print and end the program before anything starts.
#include <string>
#include <vector>

namespace polarune::runner {

struct CommandLine {
  bool help = false;
  bool version = false;
  bool background = false;  // start with no window shown (the tray icon brings it back)
};

CommandLine parseCommandLine(const std::vector<std::string>& arguments);
std::string usageText();
std::string versionText();

}  // namespace polarune::runner
