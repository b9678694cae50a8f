#pragma once
// What start-up had to tell the user beyond a log line (a damaged settings file kept aside):
// each notice is printed as one line where it happens and shown once in the window when it
// opens. A notice is a translation key with one "%1" and the text that fills it.
#include <string>
#include <utility>
#include <vector>

namespace polarune::app {

class StartupNotices {
 public:
  static void add(std::string key, std::string argument);
  // The notices not shown yet, oldest first; they count as shown from now on.
  static std::vector<std::pair<std::string, std::string>> take();
};

}  // namespace polarune::app
