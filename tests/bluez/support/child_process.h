#pragma once
// A real child process for tests: started with posix_spawn, its standard output readable
// line by line, stopped (SIGTERM, then SIGKILL if it lingers) and reaped when destroyed.
#include <sys/types.h>

#include <chrono>
#include <optional>
#include <string>
#include <vector>

namespace polarune::testing {

class ChildProcess {
 public:
  // argv[0] is the program (looked up in PATH); extraEnv entries ("NAME=value") are added
  // to, or replace, this process's environment.
  explicit ChildProcess(std::vector<std::string> argv, std::vector<std::string> extraEnv = {});
  ~ChildProcess();
  ChildProcess(const ChildProcess&) = delete;
  ChildProcess& operator=(const ChildProcess&) = delete;

  pid_t pid() const { return pid_; }
  // The next line of its standard output, without the newline; nullopt when none came in
  // `wait` or the output ended.
  std::optional<std::string> readLine(std::chrono::milliseconds wait);
  void stop();

 private:
  pid_t pid_ = -1;
  int stdout_ = -1;
  std::string buffered_;
};

}  // namespace polarune::testing
