#pragma once
// A real child process with its standard output and error read through pipes.
#include <sys/types.h>

#include <chrono>
#include <functional>
#include <map>
#include <string>
#include <vector>

namespace polarune::testing {

class ChildProcess {
 public:
  // Starts `program` with `arguments` (raw bytes, passed unchanged) and `extraEnv` added
  // to this process's environment.
  ChildProcess(const std::string& program, const std::vector<std::string>& arguments,
               const std::map<std::string, std::string>& extraEnv = {});
  ~ChildProcess();  // kills the child if it still runs

  // Reads output until a line equal to `line` appeared on standard output; false when the
  // child closed its output or `limit` passed first.
  bool waitForLine(const std::string& line,
                   std::chrono::milliseconds limit = std::chrono::seconds(20));
  // Standard output so far, as its complete lines.
  std::vector<std::string> outLines() const;
  // Reads output until `done(outLines())` holds; false when `limit` passed first.
  bool waitForOutput(const std::function<bool(const std::vector<std::string>&)>& done,
                     std::chrono::milliseconds limit);
  void signal(int number);
  pid_t pid() const { return pid_; }
  // Waits for the end and reads the rest of the output; the exit code, or 128 + signal.
  int wait();

  const std::string& out() const { return out_; }
  const std::string& err() const { return err_; }

 private:
  bool pump(std::chrono::milliseconds limit);

  pid_t pid_ = -1;
  int outFd_ = -1;
  int errFd_ = -1;
  std::string out_;
  std::string err_;
  int status_ = -1;
};

}  // namespace polarune::testing
