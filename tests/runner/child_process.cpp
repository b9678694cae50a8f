/*
 * Runs a program with its output and error on two pipes and gathers both as text. Nothing is read
 * in the background: the waiting methods all go through pump, and a child that fills a pipe blocks
 * until one of them is called. wait() stores the exit status, which also tells the destructor that
 * the child is already reaped.
 */
#include "child_process.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <stdexcept>

namespace polarune::testing {

ChildProcess::ChildProcess(const std::string& program, const std::vector<std::string>& arguments,
                           const std::map<std::string, std::string>& extraEnv) {
  int out[2], err[2];
  // Close-on-exec removes these descriptors from the new program; the copies made by dup2 do not
  // inherit the flag and stay open.
  if (pipe2(out, O_CLOEXEC) != 0 || pipe2(err, O_CLOEXEC) != 0)
    throw std::runtime_error("pipe failed");
  std::vector<std::string> envStrings;
  for (char** e = environ; *e; ++e) {
    std::string entry(*e);
    // Drops inherited entries that extraEnv replaces, so no name appears twice.
    if (!extraEnv.count(entry.substr(0, entry.find('=')))) envStrings.push_back(entry);
  }
  for (const auto& [k, v] : extraEnv) envStrings.push_back(k + "=" + v);
  std::vector<char*> argv{const_cast<char*>(program.c_str())};
  for (const auto& a : arguments) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);
  // Pointers are taken only once envStrings is complete, since its growth would move the strings.
  std::vector<char*> envp;
  for (auto& e : envStrings) envp.push_back(e.data());
  envp.push_back(nullptr);

  pid_ = fork();
  if (pid_ < 0) throw std::runtime_error("fork failed");
  if (pid_ == 0) {
    dup2(out[1], STDOUT_FILENO);
    dup2(err[1], STDERR_FILENO);
    execve(program.c_str(), argv.data(), envp.data());
    // Skips the exit handlers and buffered output copied from the parent.
    _exit(127);
  }
  // While the parent held a write end, reading would never reach end of file.
  close(out[1]);
  close(err[1]);
  outFd_ = out[0];
  errFd_ = err[0];
}

ChildProcess::~ChildProcess() {
  if (status_ < 0 && pid_ > 0) {
    kill(pid_, SIGKILL);
    waitpid(pid_, nullptr, 0);
  }
  if (outFd_ >= 0) close(outFd_);
  if (errFd_ >= 0) close(errFd_);
}

bool ChildProcess::pump(std::chrono::milliseconds limit) {
  pollfd fds[2] = {{outFd_, POLLIN, 0}, {errFd_, POLLIN, 0}};
  if (outFd_ < 0 && errFd_ < 0) return false;
  // poll skips a negative descriptor, so one closed pipe does not disturb the other.
  if (poll(fds, 2, static_cast<int>(limit.count())) <= 0) return false;
  bool any = false;
  for (auto [fd, text] : {std::pair{&outFd_, &out_}, std::pair{&errFd_, &err_}}) {
    pollfd& p = fd == &outFd_ ? fds[0] : fds[1];
    if (*fd < 0 || !(p.revents & (POLLIN | POLLHUP))) continue;
    char buffer[4096];
    const ssize_t n = read(*fd, buffer, sizeof buffer);
    if (n > 0) {
      text->append(buffer, static_cast<std::size_t>(n));
      any = true;
    } else {
      close(*fd);
      *fd = -1;
      // A closed pipe counts as progress, so callers go on to drain the other one.
      any = true;
    }
  }
  return any;
}

bool ChildProcess::waitForLine(const std::string& line, std::chrono::milliseconds limit) {
  const auto deadline = std::chrono::steady_clock::now() + limit;
  for (;;) {
    // The added newline lets the first line match, and "ready" does not match "not ready".
    if (("\n" + out_).find("\n" + line + "\n") != std::string::npos) return true;
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
        deadline - std::chrono::steady_clock::now());
    if (left.count() <= 0 || !pump(left)) return false;
  }
}

std::vector<std::string> ChildProcess::outLines() const {
  std::vector<std::string> lines;
  std::size_t start = 0;
  // An unfinished last line is left out: "a\nb" gives only "a".
  for (std::size_t end; (end = out_.find('\n', start)) != std::string::npos; start = end + 1) {
    lines.push_back(out_.substr(start, end - start));
  }
  return lines;
}

bool ChildProcess::waitForOutput(const std::function<bool(const std::vector<std::string>&)>& done,
                                 std::chrono::milliseconds limit) {
  const auto end = std::chrono::steady_clock::now() + limit;
  while (!done(outLines())) {
    if (std::chrono::steady_clock::now() >= end) return false;
    // Reads whatever arrives within a short while; no such line is ever printed.
    waitForLine("\x01", std::chrono::milliseconds(200));
  }
  return true;
}

void ChildProcess::signal(int number) { kill(pid_, number); }

int ChildProcess::wait() {
  // Drains first, because a child blocked on a full pipe would never exit.
  while (pump(std::chrono::seconds(30))) {
  }
  int status = 0;
  waitpid(pid_, &status, 0);
  // SIGKILL, number 9, gives 137.
  status_ = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
  return status_;
}

}  // namespace polarune::testing
