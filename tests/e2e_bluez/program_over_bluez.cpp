#include "program_over_bluez.h"

#include <stdlib.h>

#include <QSettings>
#include <QString>

#include <stdexcept>

namespace fs = std::filesystem;

namespace polarune::testing {

ProgramOverBluez::ProgramOverBluez(
    const std::string& busAddress, const std::string& config,
    const std::vector<std::pair<std::string, std::string>>& preferences) {
  std::string pattern = (fs::temp_directory_path() / "polarune-e2e-bluez-XXXXXX").string();
  if (!::mkdtemp(pattern.data())) throw std::runtime_error("mkdtemp failed");
  root_ = pattern;
  fs::create_directories(root_ / "config" / "polarune");
  fs::create_directories(root_ / "runtime");
  fs::permissions(root_ / "runtime", fs::perms::owner_all);
  {
    QSettings settings(QString::fromStdString((root_ / "config/polarune/polarune.ini").string()),
                       QSettings::IniFormat);
    settings.setValue("KConfig", QString::fromStdString(config));
    // Nothing listens there: account requests fail at once.
    settings.setValue("KServerUrl", "http://127.0.0.1:9");
    for (const auto& [key, value] : preferences) {
      settings.setValue(QString::fromStdString(key), QString::fromStdString(value));
    }
  }
  // The BLE layer picks BlueZ only when no simulated world is named; the child inherits
  // this process's environment, so the variable goes from here.
  ::unsetenv("POLARUNE_SIM_WORLD");
  child_ = std::make_unique<ChildProcess>(
      std::vector<std::string>{POLARUNE_EXE},
      std::vector<std::string>{
          "QT_QPA_PLATFORM=offscreen",
          "XDG_CONFIG_HOME=" + (root_ / "config").string(),
          "XDG_RUNTIME_DIR=" + (root_ / "runtime").string(),
          "XDG_STATE_HOME=" + (root_ / "state").string(),
          "DBUS_SYSTEM_BUS_ADDRESS=" + busAddress,
          // Keeps any real keyring of the machine out of reach.
          "DBUS_SESSION_BUS_ADDRESS=unix:path=" + (root_ / "no-bus").string(),
          // The status frames are read from their debug lines.
          "POLARUNE_DEBUG=1",
      });
}

ProgramOverBluez::~ProgramOverBluez() {
  child_.reset();
  std::error_code ignored;
  fs::remove_all(root_, ignored);
}

bool ProgramOverBluez::waitUntil(const std::function<bool(const std::vector<std::string>&)>& done,
                                 std::chrono::milliseconds limit) {
  const auto end = std::chrono::steady_clock::now() + limit;
  while (!done(lines_)) {
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
        end - std::chrono::steady_clock::now());
    if (ended_ || left.count() <= 0) return false;
    if (auto line = child_->readLine(left)) {
      lines_.push_back(std::move(*line));
    } else if (std::chrono::steady_clock::now() < end) {
      ended_ = true;  // no line before the limit means the output closed
    }
  }
  return true;
}

std::vector<std::size_t> positionsWhere(const std::vector<std::string>& lines,
                                        const std::function<bool(const std::string&)>& match) {
  std::vector<std::size_t> at;
  for (std::size_t i = 0; i < lines.size(); ++i) {
    if (match(lines[i])) at.push_back(i);
  }
  return at;
}

}  // namespace polarune::testing
