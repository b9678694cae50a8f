#pragma once
// One run of the real polarune executable, headless, on BlueZ's D-Bus names served at
// `busAddress` (no simulated world), with a temporary profile holding a stored settings
// record. Its standard output is collected line by line.
#include <chrono>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "child_process.h"

namespace polarune::testing {

class ProgramOverBluez {
 public:
  // `config` is the settings record stored as "KConfig"; `preferences` are further keys of
  // the preference store ("background/exitMode" = "1").
  ProgramOverBluez(const std::string& busAddress, const std::string& config,
                   const std::vector<std::pair<std::string, std::string>>& preferences = {});
  ~ProgramOverBluez();
  ProgramOverBluez(const ProgramOverBluez&) = delete;
  ProgramOverBluez& operator=(const ProgramOverBluez&) = delete;

  // Reads output until `done(lines)` holds; false when the output ended or `limit` passed.
  bool waitUntil(const std::function<bool(const std::vector<std::string>&)>& done,
                 std::chrono::milliseconds limit);
  const std::vector<std::string>& lines() const { return lines_; }

 private:
  std::filesystem::path root_;
  std::unique_ptr<ChildProcess> child_;
  std::vector<std::string> lines_;
  bool ended_ = false;
};

// Positions of the lines for which `match` holds.
std::vector<std::size_t> positionsWhere(const std::vector<std::string>& lines,
                                        const std::function<bool(const std::string&)>& match);

}  // namespace polarune::testing
