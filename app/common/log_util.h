#pragma once
// Console diagnostics of the app module: one line per message on standard output (the
// journal, when polarune runs from autostart or a service).
#include <chrono>
#include <functional>
#include <string>
#include <string_view>

namespace polarune::app {

class LogUtil {
 public:
  using Clock = std::function<std::chrono::steady_clock::time_point()>;

  static inline const std::string TAG = "log ";
  // Verbose lines are printed only while this is on: the "--debug" argument or
  // POLARUNE_DEBUG=1 turns it on at start; tests may.
  static inline bool debuggable = false;
  // At most one count line per source in this time.
  static constexpr std::chrono::hours kFoldCountEvery{1};

  // "log " + "  info  " + message
  static void info(std::string_view message);
  // "log " + "  v  " + message, only while debuggable
  static void v(std::string_view message);
  // A plain line without prefix (the program's own prints, e.g. "local init").
  static void print(std::string_view line);

  // Lines of a source that repeats itself (`source` names it, e.g. "automatic control"):
  // a line is printed when it differs from that source's last one; an identical repeat is
  // counted instead, and the count goes out as one line at most once an hour:
  // "log   info  <source>: <n> unchanged lines left out".
  static void infoFolded(std::string_view source, std::string_view message);
  static void printFolded(std::string_view source, std::string_view line);
  // nullptr goes back to the steady clock; forgets every source's last line.
  static void setClock(Clock clock);
};

}  // namespace polarune::app
