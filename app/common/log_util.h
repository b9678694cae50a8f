#pragma once
// Console diagnostics of the app module: one line per message on standard output.
#include <string>
#include <string_view>

namespace polarune::app {

class LogUtil {
 public:
  static inline const std::string TAG = "log ";
  // Verbose lines are printed only while this is on. The program never changes it; tests may.
  static inline bool debuggable = false;

  // "log " + "  info  " + message
  static void info(std::string_view message);
  // "log " + "  v  " + message, only while debuggable
  static void v(std::string_view message);
  // A plain line without prefix (the program's own prints, e.g. "local init").
  static void print(std::string_view line);
};

}  // namespace polarune::app
