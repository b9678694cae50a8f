#pragma once
// Turns SIGINT and SIGTERM into a call on the Qt main thread, so they close the window the
// way the user would. The handler only writes a byte to a pipe; a QSocketNotifier reads it
// on the main thread.
#include <functional>

#include <QObject>

namespace polarune::runner {

class TerminationSignals final : public QObject {
 public:
  // False when the pipe or the handlers could not be set up; the program runs on without.
  bool install(std::function<void()> onSignal);
  ~TerminationSignals() override;

 private:
  std::function<void()> onSignal_;
};

}  // namespace polarune::runner
