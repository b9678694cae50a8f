#pragma once
// The app module's start-up, step by step; each step waits for the one before and completes
// on the UI thread:
//   open the preference store, load the translations, restore the settings record (and put
//   its custom curves into the tables), restore the user (its refresh is not awaited), ask
//   the bridge for the platform text, the serial number, the version and the build, print
//   "serialNumber <s> platform <p>", then show the window.
// A step that fails (bridge error or no reply, unreadable store, a "KConfig" that is not a
// settings object, missing or broken language files) leaves the defaults in place and the
// sequence goes on: the window always appears.
#include <functional>
#include <string>

#include "common/storage_manager.h"

namespace polarune::app {

struct StartUpOptions {
  std::string assetsDir;  // the folder holding assets/lang/
  StorageOptions storage;
};

class StartUp {
 public:
  // Runs the sequence; showApp is called once at the end.
  static void run(const StartUpOptions& options, std::function<void()> showApp);
  // Step 4: Global.config from "KConfig" when it holds a settings object.
  static void loadConfig();
};

}  // namespace polarune::app
