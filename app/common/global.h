#pragma once
// The process-wide state of the app module. Created on first use, never freed; the screens
// and the control code edit it in place on the UI thread.
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "models/algorithm.h"
#include "models/config.h"
#include "models/fan.h"
#include "models/user.h"

namespace polarune::app {

class Global {
 public:
  static Global& instance();

  Config config;
  std::string blueConnectName;
  std::optional<User> user;
  Fan fan;
  std::string serialNumber;
  std::vector<double> tempers;
  std::vector<double> newModeSecondTempers;
  std::string platform;
  Algorithm docAlgorithm;
  Algorithm entertainmentAlgorithm;
  Algorithm expertAlgorithm;
  std::vector<std::string> scanResultList;
  std::vector<int> cmdCount;
  std::optional<std::string> softVersion;
  std::optional<std::string> softBuildVersion;

  // True when the bridge reported a macOS platform text.
  bool isMacOS() const;

  // Stores config as compact JSON under "KConfig". Callers need not wait; `done` (optional)
  // learns whether the store accepted it.
  void saveConfig(std::function<void(bool stored)> done = {});

  // A settings record downloaded from the account server becomes the current one: it
  // replaces config, its custom curves go into the tables' custom rows, and it is stored.
  // `done` runs once stored, so the caller shows its notice after the record is safe.
  void replaceConfigFromDownload(Config downloaded, std::function<void(bool stored)> done = {});

  // Back to the state of a fresh process (fields and the tables' custom rows).
  void reset();

 private:
  Global() = default;
};

}  // namespace polarune::app
