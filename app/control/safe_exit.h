#pragma once

// The last thing the control does when the program ends (quit from the tray, the window
// closed while not kept in the background, SIGTERM or SIGINT): the loop stops, and when the
// settings ask for it the connected cooler is switched to one of its own modes, so it keeps
// cooling by itself without the program. It runs before the plug-in's teardown and never
// holds the exit up for more than kLimit.

#include "control/background_settings.h"

#include <chrono>
#include <functional>

namespace polarune::app {

class SafeExit {
 public:
  static constexpr std::chrono::milliseconds kLimit{2000};

  // Stops the control and sends the exit mode (if any, and only to a connected cooler).
  // False when nothing was sent: the exit can go on at once and `done` is not called.
  // Otherwise `done` runs once, from the event loop: when the bridge has answered, or after
  // kLimit at the latest; one line says which.
  static bool start(const BackgroundSettings::ExitMode& mode, std::function<void()> done);
};

}  // namespace polarune::app
