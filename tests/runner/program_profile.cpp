/*
 * Lays out a fresh profile on disk and names the environment variables that lead to it. Both
 * functions build the same paths from the root, so a renamed folder or file has to change in each.
 */
#include "program_profile.h"

#include <QSettings>
#include <QString>

#include <fstream>

namespace fs = std::filesystem;

namespace polarune::testing {

void writeProgramProfile(const fs::path& root, const std::string& world, const std::string& config,
                         const std::map<std::string, std::string>& prefs) {
  fs::remove_all(root);
  fs::create_directories(root / "config" / "polarune");
  fs::create_directories(root / "runtime");
  fs::permissions(root / "runtime", fs::perms::owner_all);
  // The temporary stream closes at the end of the statement, which flushes the file.
  std::ofstream(root / "world.json") << world;
  // Settings reach the disk at the latest when this object is destroyed on return.
  QSettings settings(QString::fromStdString((root / "config/polarune/polarune.ini").string()),
                     QSettings::IniFormat);
  settings.setValue("KConfig", QString::fromStdString(config));
  settings.setValue("KServerUrl", "http://127.0.0.1:9");
  // Written last, so a preference can replace either value above.
  for (const auto& [key, value] : prefs) {
    settings.setValue(QString::fromStdString(key), QString::fromStdString(value));
  }
}

std::map<std::string, std::string> programProfileEnvironment(const fs::path& root) {
  return {
      {"XDG_CONFIG_HOME", (root / "config").string()},
      {"XDG_RUNTIME_DIR", (root / "runtime").string()},
      {"XDG_STATE_HOME", (root / "state").string()},
      {"POLARUNE_SIM_WORLD", (root / "world.json").string()},
  };
}

}  // namespace polarune::testing
