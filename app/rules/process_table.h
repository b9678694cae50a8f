#pragma once
// Which of a few program names are running, read from /proc (every process the user may
// see, any user's). A name matches a process's command name (/proc/PID/comm) or its
// executable's file name (/proc/PID/exe); the kernel cuts command names to 15 bytes, so a
// longer name also matches a command name that is its first 15 bytes.
//
// Cheap by design, because it runs on the control loop's tick: the directory listing is read
// every time, but each process's names are read once, when it first appears, and then again
// on a slow rotation (every process once in kRefreshTicks scans) to see a process that
// replaced its program (exec) without a new process id. A process that vanishes while it is
// read is skipped.
#include <cstdint>
#include <set>
#include <string>
#include <unordered_map>
#include <vector>

namespace polarune::app::rules {

class ProcessTable {
 public:
  static constexpr unsigned kRefreshTicks = 20;

  explicit ProcessTable(std::string procDir = "/proc");

  // Reads the table and returns which of `wanted` are running. Empty `wanted`: nothing read.
  std::set<std::string> running(const std::set<std::string>& wanted);

  // What the last scan did (benchmarks, tests).
  std::size_t processCount() const { return known_.size(); }
  std::size_t namesReadLastScan() const { return namesRead_; }

 private:
  struct Names {
    std::uint64_t inode = 0;  // the /proc/PID entry: a new process of a reused PID differs
    std::string comm;
    std::string exe;  // file name only; "" when it cannot be read
    unsigned seen = 0;
  };
  bool readNames(int dirFd, const char* pid, Names& names) const;

  std::string procDir_;
  std::unordered_map<long, Names> known_;
  unsigned scan_ = 0;
  std::size_t namesRead_ = 0;
};

// Whether one process's names match `wanted` (the rules above).
bool namesMatch(const std::string& comm, const std::string& exe, const std::string& wanted);

}  // namespace polarune::app::rules
