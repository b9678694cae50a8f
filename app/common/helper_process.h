#pragma once
// A short-lived helper program, run on the calling thread's event loop: started with
// posix_spawn, its standard input given at once, its output collected as it comes, and its
// end seen through a pidfd.
//
// Not QProcess: Qt 6.4 starts a child with clone(CLONE_VM | CLONE_VFORK) and runs its own
// code in it before exec, in the parent's memory. A ThreadSanitizer build intercepts those
// calls and records them as the parent's own, which then shows up as races in the parent (and
// failed the threaded whole-program tests). posix_spawn's child runs only the C library's own
// code before exec.
#include <QByteArray>

#include <functional>
#include <string>
#include <vector>

namespace polarune::app {

struct HelperOutcome {
  std::string startError;  // not "" when it could not be started; nothing else is set then
  bool exited = false;     // false: ended by a signal (or could not be waited for)
  int exitStatus = -1;
  QByteArray out;
  QByteArray err;
};

// Starts `program` (a path, never looked up on PATH) with `arguments`; `input` is its standard
// input, then end of file. `done` runs once it has ended and its output has been read, from
// the event loop; when it cannot be started, at once, before runHelper returns.
void runHelper(const std::string& program, const std::vector<std::string>& arguments,
               const QByteArray& input, std::function<void(const HelperOutcome&)> done);

}  // namespace polarune::app
