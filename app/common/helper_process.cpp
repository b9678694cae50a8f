#include "common/helper_process.h"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QCoreApplication>
#include <QObject>
#include <QSocketNotifier>
#include <QThread>
#include <QTimer>

#include <cerrno>
#include <cstring>

extern char** environ;

namespace polarune::app {

namespace {

using HelperEnded = std::function<void(const HelperOutcome&)>;

void closeHelperFd(int& fd) {
  if (fd >= 0) ::close(fd);
  fd = -1;
}

// Reads what is there now; false once the other end has closed (or on an error).
bool drainPipe(int fd, QByteArray& into) {
  char buffer[4096];
  for (;;) {
    const ssize_t n = ::read(fd, buffer, sizeof buffer);
    if (n > 0) {
      into.append(buffer, static_cast<qsizetype>(n));
    } else if (n < 0 && errno == EINTR) {
      continue;
    } else {
      return n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK);
    }
  }
}

// A started helper until it has ended; deletes itself then. One still running when the
// program ends goes with the application object: its child is asked to end, and nothing of
// it is left behind unreachable (a quit during the start's keyring read, say).
class RunningHelper : public QObject {
 public:
  RunningHelper(pid_t pid, int out, int err, HelperEnded done)
      : pid_(pid), out_(out), err_(err), done_(std::move(done)) {
    QCoreApplication* app = QCoreApplication::instance();
    if (app && app->thread() == QThread::currentThread()) setParent(app);
    watch(out_, outcome_.out);
    watch(err_, outcome_.err);
    pidfd_ = static_cast<int>(::syscall(SYS_pidfd_open, pid_, 0));
    if (pidfd_ >= 0) {
      auto* ended = new QSocketNotifier(pidfd_, QSocketNotifier::Read, this);
      connect(ended, &QSocketNotifier::activated, this, [this] { reap(); });
    } else {
      // A kernel without pidfds (before 5.3): asked every 20 ms instead.
      auto* poll = new QTimer(this);
      connect(poll, &QTimer::timeout, this, [this] { reap(); });
      poll->start(20);
    }
  }

  ~RunningHelper() override {
    // Not reaped yet: the program is ending with the helper still at work. Its answer would
    // reach no one, so it is told to stop; its exit is not awaited.
    if (done_) ::kill(pid_, SIGTERM);
    // The notifiers go before the descriptors they watch.
    qDeleteAll(findChildren<QObject*>(Qt::FindDirectChildrenOnly));
    closeHelperFd(pidfd_);
    closeHelperFd(out_);
    closeHelperFd(err_);
  }

 private:
  void watch(int fd, QByteArray& into) {
    auto* readable = new QSocketNotifier(fd, QSocketNotifier::Read, this);
    connect(readable, &QSocketNotifier::activated, this, [fd, readable, &into] {
      if (!drainPipe(fd, into)) readable->setEnabled(false);
    });
  }

  void reap() {
    if (!done_) return;
    int status = 0;
    pid_t r;
    do {
      r = ::waitpid(pid_, &status, WNOHANG);
    } while (r < 0 && errno == EINTR);
    if (r == 0) return;  // still running
    // What it wrote before it ended is in the pipes (a process it left behind may hold them
    // open, so no end of file is awaited).
    drainPipe(out_, outcome_.out);
    drainPipe(err_, outcome_.err);
    if (r == pid_ && WIFEXITED(status)) {
      outcome_.exited = true;
      outcome_.exitStatus = WEXITSTATUS(status);
    }
    // done_ emptied: a notifier that fires again before the deletion finds nothing to do.
    HelperEnded done = std::move(done_);
    done_ = nullptr;
    deleteLater();
    done(outcome_);
  }

  pid_t pid_;
  int pidfd_ = -1;
  int out_;
  int err_;
  HelperEnded done_;
  HelperOutcome outcome_;
};

}  // namespace

void runHelper(const std::string& program, const std::vector<std::string>& arguments,
               const QByteArray& input, HelperEnded done) {
  const auto failed = [&](int error) {
    HelperOutcome o;
    o.startError = "cannot start " + program + ": " + std::strerror(error);
    done(o);
  };
  // Standard input is a socket: writing to a helper that has already ended then fails with
  // EPIPE (send's MSG_NOSIGNAL) instead of raising SIGPIPE in this process.
  int in[2] = {-1, -1};
  int out[2] = {-1, -1};
  int err[2] = {-1, -1};
  if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, in) != 0 ||
      ::pipe2(out, O_CLOEXEC) != 0 || ::pipe2(err, O_CLOEXEC) != 0) {
    const int error = errno;
    for (int* fd : {&in[0], &in[1], &out[0], &out[1], &err[0], &err[1]}) closeHelperFd(*fd);
    failed(error);
    return;
  }
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, in[1], 0);
  posix_spawn_file_actions_adddup2(&actions, out[1], 1);
  posix_spawn_file_actions_adddup2(&actions, err[1], 2);
  std::vector<std::string> all{program};
  all.insert(all.end(), arguments.begin(), arguments.end());
  std::vector<char*> argv;
  for (std::string& a : all) argv.push_back(a.data());
  argv.push_back(nullptr);
  pid_t pid = -1;
  const int rc = ::posix_spawn(&pid, program.c_str(), &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  closeHelperFd(in[1]);
  closeHelperFd(out[1]);
  closeHelperFd(err[1]);
  if (rc != 0) {
    closeHelperFd(in[0]);
    closeHelperFd(out[0]);
    closeHelperFd(err[0]);
    failed(rc);
    return;
  }
  // A few hundred bytes at most, which the socket takes at once; the helper reads all of its
  // input before it does anything else.
  const char* p = input.constData();
  size_t left = static_cast<size_t>(input.size());
  while (left > 0) {
    const ssize_t n = ::send(in[0], p, left, MSG_NOSIGNAL);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;  // it has gone; its exit status will say why
    p += n;
    left -= static_cast<size_t>(n);
  }
  closeHelperFd(in[0]);
  ::fcntl(out[0], F_SETFL, O_NONBLOCK);
  ::fcntl(err[0], F_SETFL, O_NONBLOCK);
  new RunningHelper(pid, out[0], err[0], std::move(done));
}

}  // namespace polarune::app
