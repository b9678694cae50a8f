#include "program_run.h"

#include <csignal>

#include <unistd.h>

#include <QSettings>
#include <QString>

#include <fstream>

namespace fs = std::filesystem;

namespace polarune::testing {

ProgramRun::ProgramRun(const std::string& world, const std::string& config,
                       const ProgramExtras& extras) {
  static int counter = 0;
  root_ = fs::temp_directory_path() /
          ("polarune-e2e-" + std::to_string(getpid()) + "-" + std::to_string(counter++));
  fs::remove_all(root_);
  fs::create_directories(root_ / "config" / "polarune");
  fs::create_directories(root_ / "runtime");
  fs::permissions(root_ / "runtime", fs::perms::owner_all);
  std::ofstream(root_ / "world.json") << world;
  {
    QSettings settings(QString::fromStdString((root_ / "config/polarune/polarune.ini").string()),
                       QSettings::IniFormat);
    settings.setValue("KConfig", QString::fromStdString(config));
    // Nothing listens there: account requests fail at once.
    settings.setValue("KServerUrl", "http://127.0.0.1:9");
    for (const auto& [key, value] : extras.settings) {
      settings.setValue(QString::fromStdString(key), QString::fromStdString(value));
    }
  }
  child_ = std::make_unique<ChildProcess>(
      POLARUNE_EXE, std::vector<std::string>{},
      std::map<std::string, std::string>{
          {"QT_QPA_PLATFORM", "offscreen"},
          {"XDG_CONFIG_HOME", (root_ / "config").string()},
          {"XDG_RUNTIME_DIR", (root_ / "runtime").string()},
          {"XDG_STATE_HOME", (root_ / "state").string()},
          {"POLARUNE_SIM_WORLD", (root_ / "world.json").string()},
          // Without a bus of the test's own, any real keyring of the machine is out of reach.
          {"DBUS_SESSION_BUS_ADDRESS", extras.sessionBus.empty()
                                           ? "unix:path=" + (root_ / "no-bus").string()
                                           : extras.sessionBus},
      });
}

int ProgramRun::stop() {
  child_->signal(SIGTERM);
  return child_->wait();
}

ProgramRun::~ProgramRun() {
  child_.reset();
  fs::remove_all(root_);
}

bool ProgramRun::waitUntil(const std::function<bool(const std::vector<std::string>&)>& done,
                           std::chrono::milliseconds limit) {
  const auto end = std::chrono::steady_clock::now() + limit;
  while (!done(lines())) {
    if (std::chrono::steady_clock::now() >= end) return false;
    // Reads whatever arrives within a short while; no such line is ever printed.
    if (child_->waitForLine("\x01", std::chrono::milliseconds(200))) return false;
  }
  return true;
}

std::vector<std::string> ProgramRun::lines() const {
  std::vector<std::string> out;
  const std::string& all = child_->out();
  std::size_t start = 0;
  for (std::size_t end; (end = all.find('\n', start)) != std::string::npos; start = end + 1) {
    out.push_back(all.substr(start, end - start));
  }
  return out;
}

std::size_t countOf(const std::vector<std::string>& lines, const std::string& line) {
  return positionsOf(lines, line).size();
}

std::vector<std::size_t> positionsOf(const std::vector<std::string>& lines,
                                     const std::string& line) {
  std::vector<std::size_t> at;
  for (std::size_t i = 0; i < lines.size(); ++i) {
    if (lines[i] == line) at.push_back(i);
  }
  return at;
}

}  // namespace polarune::testing
