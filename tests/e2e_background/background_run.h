#pragma once
// polarune as a desktop user runs it: the xcb platform on the test's X server (Xvfb) and the
// test's session bus, a simulated cooler, and a profile of its own whose preference file the
// test fills. Several runs may share one profile (one-instance tests).
#include "child_process.h"

#include <chrono>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace polarune::testing {

// A settings folder with a stored settings record and preference values, and a world file.
class Profile {
 public:
  // `prefs`: further preference keys ("background/keepRunning" = "true", ...).
  explicit Profile(const std::map<std::string, std::string>& prefs = {});
  ~Profile();
  const std::filesystem::path& root() const { return root_; }
  std::filesystem::path configHome() const { return root_ / "config"; }

 private:
  std::filesystem::path root_;
};

class BackgroundRun {
 public:
  BackgroundRun(const Profile& profile, const std::vector<std::string>& arguments = {});

  bool waitForLine(const std::string& line,
                   std::chrono::milliseconds limit = std::chrono::seconds(30));
  // Reads output until `done(lines)` holds; false when the program ended or `limit` passed.
  bool waitUntil(const std::function<bool(const std::vector<std::string>&)>& done,
                 std::chrono::milliseconds limit);
  // Lets the program run for `span`, reading its output.
  void runFor(std::chrono::milliseconds span);
  std::vector<std::string> lines() const;
  std::size_t countStartingWith(const std::string& prefix) const;
  ChildProcess& process() { return *child_; }
  pid_t pid() const { return child_->pid(); }

 private:
  std::unique_ptr<ChildProcess> child_;
};

// The stand-in panel: a dbusmock StatusNotifierWatcher with a host, on the session bus.
class TrayWatcher {
 public:
  TrayWatcher();
  ~TrayWatcher();
  // Services that registered a tray item.
  std::vector<std::string> items() const;
  // Waits for one registered item; "" when none came.
  std::string waitForItem(std::chrono::milliseconds limit = std::chrono::seconds(20)) const;

 private:
  std::unique_ptr<ChildProcess> mock_;
};

// Runs tray_bus.py with `arguments`; its standard output, or "" when it failed.
std::string trayBus(const std::vector<std::string>& arguments, int* exitCode = nullptr);

}  // namespace polarune::testing
