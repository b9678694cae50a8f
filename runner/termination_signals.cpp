/*
 * Carries a termination signal from the handler to a callback on the Qt event loop. The install
 * method opens the pipe before registering the handlers, so an arriving signal finds a descriptor
 * to write to. The destructor puts the default action back for both signals.
 */
#include "termination_signals.h"

#include <fcntl.h>
#include <signal.h>
#include <unistd.h>
#include <cerrno>

#include <QSocketNotifier>

namespace polarune::runner {
namespace {

int wakePipe[2] = {-1, -1};

extern "C" void onTerminationSignal(int) {
  const int saved = errno;
  const char byte = 1;
  // Non-blocking: a full pipe already holds a pending wake-up.
  [[maybe_unused]] auto written = write(wakePipe[1], &byte, 1);
  // The interrupted code may be about to read errno, which write can change.
  errno = saved;
}

}  // namespace

bool TerminationSignals::install(std::function<void()> onSignal) {
  onSignal_ = std::move(onSignal);
  if (pipe2(wakePipe, O_CLOEXEC | O_NONBLOCK) != 0) return false;
  auto* notifier = new QSocketNotifier(wakePipe[0], QSocketNotifier::Read, this);
  connect(notifier, &QSocketNotifier::activated, this, [this] {
    char buffer[16];
    // Emptying the pipe first merges queued signals into one callback.
    while (read(wakePipe[0], buffer, sizeof buffer) > 0) {
    }
    if (onSignal_) onSignal_();
  });
  struct sigaction action {};
  action.sa_handler = onTerminationSignal;
  sigemptyset(&action.sa_mask);
  action.sa_flags = SA_RESTART;
  return sigaction(SIGINT, &action, nullptr) == 0 && sigaction(SIGTERM, &action, nullptr) == 0;
}

TerminationSignals::~TerminationSignals() {
  struct sigaction action {};
  action.sa_handler = SIG_DFL;
  sigaction(SIGINT, &action, nullptr);
  sigaction(SIGTERM, &action, nullptr);
}

}  // namespace polarune::runner
