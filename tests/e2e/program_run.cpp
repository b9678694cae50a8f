/*
 * Builds a temporary profile on disk, runs the polarune executable on it and lets a test follow
 * the output. The constructor starts the child last, so the program finds its settings and files
 * in place. From then on waiting, reading lines and stopping all go through that child, and the
 * free functions search the lines it returned.
 */
#include "program_run.h"

#include "program_profile.h"

#include <csignal>
#include <fstream>

#include <unistd.h>

namespace fs = std::filesystem;

namespace polarune::testing {

ProgramRun::ProgramRun(const std::string& world, const std::string& config,
                       const ProgramExtras& extras) {
  static int counter = 0;
  // The process id separates test programs running at once, the counter the runs within one.
  root_ = fs::temp_directory_path() /
          ("polarune-e2e-" + std::to_string(getpid()) + "-" + std::to_string(counter++));
  writeProgramProfile(root_, world, config, extras.settings);
  for (const auto& [path, bytes] : extras.files) {
    fs::create_directories((root_ / path).parent_path());
    std::ofstream(root_ / path, std::ios::binary | std::ios::trunc) << bytes;
  }
  auto env = programProfileEnvironment(root_);
  env["QT_QPA_PLATFORM"] = "offscreen";
  // Without a bus of the test's own, any real keyring of the machine is out of reach.
  env["DBUS_SESSION_BUS_ADDRESS"] =
      extras.sessionBus.empty() ? "unix:path=" + (root_ / "no-bus").string() : extras.sessionBus;
  child_ = std::make_unique<ChildProcess>(POLARUNE_EXE, std::vector<std::string>{}, env);
}

int ProgramRun::stop() {
  child_->signal(SIGTERM);
  return child_->wait();
}

ProgramRun::~ProgramRun() {
  // Members are destroyed only after this body, so without the reset the folder would go before
  // the child object.
  child_.reset();
  fs::remove_all(root_);
}

bool ProgramRun::waitUntil(const std::function<bool(const std::vector<std::string>&)>& done,
                           std::chrono::milliseconds limit) {
  return child_->waitForOutput(done, limit);
}

std::vector<std::string> ProgramRun::lines() const { return child_->outLines(); }

std::size_t countOf(const std::vector<std::string>& lines, const std::string& line) {
  return positionsOf(lines, line).size();
}

std::vector<std::size_t> positionsOf(const std::vector<std::string>& lines,
                                     const std::string& line) {
  std::vector<std::size_t> at;
  // Positions come out ascending, so the front is the first match; no match gives an empty list.
  for (std::size_t i = 0; i < lines.size(); ++i) {
    if (lines[i] == line) at.push_back(i);
  }
  return at;
}

}  // namespace polarune::testing
