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

  static constexpr const char* kKeepRunningKey = "background/keepRunning";
  static constexpr const char* kExitModeKey = "background/exitMode";

  // From `store` (nullptr or absent keys: the defaults). An exit mode outside 0..2 reads as
  // "left as it is".
  static BackgroundSettings load(const PreferenceStore* store);
  // Writes both keys; false when the store could not keep them.
  bool save(PreferenceStore* store) const;
  // The values of the open preference store.
  static BackgroundSettings current();
};

}  // namespace polarune::app
