/*
 * Turns the background settings into strings in a preference store and back. Reading tolerates
 * absent or unexpected values by falling back to the defaults, and writing merges the outcome of
 * the separate stores into one result.
 */
#include "control/background_settings.h"

#include "common/storage_manager.h"

#include <string>

namespace polarune::app {

BackgroundSettings BackgroundSettings::load(const PreferenceStore* store) {
  BackgroundSettings s;
  if (!store) return s;
  s.keepRunning = store->getString(kKeepRunningKey).value_or("") == "true";
  const std::string mode = store->getString(kExitModeKey).value_or("");
  // Only these exact one-character texts count, so "", "3" and "12" leave the mode unset, while
  // "2" gives '2' - '0' = 2.
  if (mode == "0" || mode == "1" || mode == "2") s.exitMode = mode[0] - '0';
  s.handOverBeforeSleep = store->getString(kHandOverBeforeSleepKey).value_or("") != "false";
  return s;
}

bool BackgroundSettings::save(PreferenceStore* store) const {
  if (!store) return false;
  bool stored = true;
  auto note = [&stored](bool ok) { stored = stored && ok; };
  store->setString(kKeepRunningKey, keepRunning ? "true" : "false", note);
  // An unset mode is written as "", which load() reads back as unset.
  store->setString(kExitModeKey, exitMode ? std::to_string(*exitMode) : "", note);
  store->setString(kHandOverBeforeSleepKey, handOverBeforeSleep ? "true" : "false", note);
  return stored;
}

BackgroundSettings BackgroundSettings::current() {
  return load(StorageManager::sharedPreferences());
}

}  // namespace polarune::app
