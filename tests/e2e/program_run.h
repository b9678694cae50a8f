#pragma once
// One run of the real polarune executable, headless, against a world file of its own and
// a temporary profile holding a stored settings record. Its standard output is read line by
// line.
#include "child_process.h"

#include <chrono>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace polarune::testing {

// What a run may add to its profile.
struct ProgramExtras {
  // More preference keys, stored beside "KConfig" (e.g. "alerts/cpu-hot/enabled").
  std::map<std::string, std::string> settings;
  // The session bus the program meets; "" = none at all.
  std::string sessionBus;
  // Files written into the profile last, byte for byte, by their path below its root (e.g.
  // "config/polarune/polarune.ini" replaces the preference file).
  std::map<std::string, std::string> files;
};

class ProgramRun {
 public:
  // `world` is the JSON world file's text, `config` the settings record stored as "KConfig".
  ProgramRun(const std::string& world, const std::string& config, const ProgramExtras& extras = {});
  ~ProgramRun();

  // Reads output until `done(lines)` holds; false when the program ended or `limit` passed.
  bool waitUntil(const std::function<bool(const std::vector<std::string>&)>& done,
                 std::chrono::milliseconds limit);
  std::vector<std::string> lines() const;
  const std::string& errors() const { return child_->err(); }
  // Asks the program to quit as a desktop session would (SIGTERM) and waits: the exit code.
  int stop();
  // The profile's $XDG_STATE_HOME (where the history file lives).
  std::filesystem::path stateDir() const { return root_ / "state"; }
  // The profile's $XDG_CONFIG_HOME.
  std::filesystem::path configDir() const { return root_ / "config"; }

 private:
  std::filesystem::path root_;
  std::unique_ptr<ChildProcess> child_;
};

// Lines equal to `line`, counted.
std::size_t countOf(const std::vector<std::string>& lines, const std::string& line);
// Positions of the lines equal to `line`.
std::vector<std::size_t> positionsOf(const std::vector<std::string>& lines,
                                     const std::string& line);

}  // namespace polarune::testing
