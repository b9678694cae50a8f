#pragma once

// The settings of a program people leave running, kept in the preference store under
// "background/..." (outside "KConfig", so settings uploads and downloads keep their shape).
// Everything is off by default: closing the window quits and the cooler is left as it is.

#include <optional>

namespace polarune::app {

class PreferenceStore;

struct BackgroundSettings {
  // What the cooler is switched to when the program ends: none = left as it is; 0, 1, 2 =
  // its own document, entertainment or expert mode, which it keeps without the program.
  using ExitMode = std::optional<int>;

  bool keepRunning = false;  // closing the window hides it and the control goes on
  ExitMode exitMode;
  // Whether the exit mode is also sent before the machine sleeps. It only matters once an
  // exit mode is chosen, and then it is on unless the user turned it off.
  bool handOverBeforeSleep = true;

  static constexpr const char* kKeepRunningKey = "background/keepRunning";
  static constexpr const char* kExitModeKey = "background/exitMode";
  static constexpr const char* kHandOverBeforeSleepKey = "background/handOverBeforeSleep";

  // The mode to send before sleep: the exit mode while the hand-over before sleep is on.
  ExitMode sleepMode() const { return handOverBeforeSleep ? exitMode : std::nullopt; }

  // From `store` (nullptr or absent keys: the defaults). An exit mode outside 0..2 reads as
  // "left as it is".
  static BackgroundSettings load(const PreferenceStore* store);
  // Writes every key; false when the store could not keep them.
  bool save(PreferenceStore* store) const;
  // The values of the open preference store.
  static BackgroundSettings current();
};

}  // namespace polarune::app
