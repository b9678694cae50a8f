/*
 * Starts polarune as a child process on a prepared settings folder, reads its output, and runs a
 * mocked tray watcher beside it. A Profile writes the stored files first; a BackgroundRun then
 * points the child at that folder through its environment, and both kinds of wait rest on the
 * child's collected output lines. Tray questions and clicks each run a short Python script. A
 * Profile has to outlive the runs that use it, because its destructor deletes the folder.
 */
#include "background_run.h"

#include "program_profile.h"

#include <unistd.h>

#include <algorithm>
#include <csignal>
#include <sstream>
#include <thread>

namespace fs = std::filesystem;

namespace polarune::testing {

namespace {

// A generation-3 cooler in automatic mode that the stored settings reconnect to. The CPU
// moves between two bands every sample window, so each automatic command differs from the
// last and is printed (an unchanged one is folded into a count).
const char* const kWorld =
    R"({"cpuTemperature": {"steps": [30, 90], "readingsEach": 5},
        "coolers": [{"name": "Cooler-B", "id": "AA:BB:CC:DD:EE:21", "generation": 3, "mode": 4}]})";

}  // namespace

Profile::Profile(const std::map<std::string, std::string>& prefs) {
  static int counter = 0;
  // The pid keeps test processes apart and the counter keeps profiles within one process apart:
  // with pid 4711 the first two folders end in 4711-0 and 4711-1.
  root_ = fs::temp_directory_path() /
          ("polarune-bg-" + std::to_string(getpid()) + "-" + std::to_string(counter++));
  writeProgramProfile(
      root_, kWorld, R"({"blueAutoConnect":true,"blueAutoConnectName":"Cooler-B","langCode":"zh"})",
      prefs);
}

Profile::~Profile() { fs::remove_all(root_); }

BackgroundRun::BackgroundRun(const Profile& profile, const std::vector<std::string>& arguments) {
  auto env = programProfileEnvironment(profile.root());
  // Set after the profile's values so that it replaces any platform named there; the window checks
  // need real X windows.
  env["QT_QPA_PLATFORM"] = "xcb";
  child_ = std::make_unique<ChildProcess>(POLARUNE_EXE, arguments, env);
}

bool BackgroundRun::waitForLine(const std::string& line, std::chrono::milliseconds limit) {
  return waitUntil(
      [&](const std::vector<std::string>& l) {
        return std::find(l.begin(), l.end(), line) != l.end();
      },
      limit);
}

bool BackgroundRun::waitUntil(const std::function<bool(const std::vector<std::string>&)>& done,
                              std::chrono::milliseconds limit) {
  return child_->waitForOutput(done, limit);
}

void BackgroundRun::runFor(std::chrono::milliseconds span) {
  // The condition never holds, so the wait ends at `span`, or earlier if the program ends.
  waitUntil([](const auto&) { return false; }, span);
}

std::vector<std::string> BackgroundRun::lines() const { return child_->outLines(); }

std::size_t BackgroundRun::countStartingWith(const std::string& prefix) const {
  std::size_t n = 0;
  // Searching backwards from position 0 can match only at the start of the line, so this is a
  // prefix test; the result adds 1 or 0.
  for (const auto& l : lines()) n += l.rfind(prefix, 0) == 0;
  return n;
}

TrayWatcher::TrayWatcher() {
  mock_ = std::make_unique<ChildProcess>(
      "/usr/bin/python3",
      std::vector<std::string>{"-m", "dbusmock", "--session", "org.kde.StatusNotifierWatcher",
                               "/StatusNotifierWatcher", "org.kde.StatusNotifierWatcher"});
  // The mock owns its name once it can be called; set it up as soon as it answers.
  for (int i = 0; i < 100; ++i) {
    // Starts as a failure, so only a script that really returned 0 ends the loop. The pauses alone
    // add up to 10 s before it gives up.
    int code = -1;
    trayBus({"setup"}, &code);
    if (code == 0) return;
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
  }
}

TrayWatcher::~TrayWatcher() {
  mock_->signal(SIGTERM);
  // Waits for the process to be gone, so that the next watcher does not compete with it for the
  // same bus name.
  mock_->wait();
}

std::vector<std::string> TrayWatcher::items() const {
  std::vector<std::string> out;
  // A failed script yields "", which reads here as no items.
  std::istringstream in(trayBus({"items"}));
  for (std::string line; std::getline(in, line);) {
    if (!line.empty()) out.push_back(line);
  }
  return out;
}

std::string TrayWatcher::waitForItem(std::chrono::milliseconds limit) const {
  const auto end = std::chrono::steady_clock::now() + limit;
  while (std::chrono::steady_clock::now() < end) {
    const auto found = items();
    // With several items registered, the last one listed is taken.
    if (!found.empty()) return found.back();
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
  }
  return {};
}

std::string trayBus(const std::vector<std::string>& arguments, int* exitCode) {
  std::vector<std::string> args{TRAY_BUS_SCRIPT};
  args.insert(args.end(), arguments.begin(), arguments.end());
  ChildProcess script("/usr/bin/python3", args);
  const int code = script.wait();
  if (exitCode) *exitCode = code;
  return code == 0 ? script.out() : std::string();
}

}  // namespace polarune::testing
