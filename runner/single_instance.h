#pragma once
// One polarune per settings folder: two would fight over the one Bluetooth link and write
// the same settings file. The first takes a lock file in the folder (QLockFile: a lock left
// by a process that is gone is taken over, so a crash never blocks the next start) and
// listens on a local socket named after the folder; a second one asks it to show its window
// and ends with 0. Different settings folders (tests, the demo profile) run side by side.
#include <functional>
#include <memory>
#include <string>

#include <QLockFile>
#include <QObject>
#include <QString>

namespace polarune::runner {

class SingleInstance final : public QObject {
 public:
  enum class Outcome {
    First,       // this process runs; the lock is held until it ends
    Handed,      // another one runs and has been asked (or, with --background, told)
    NotReached,  // another one holds the lock but did not answer
    Unguarded,   // the lock could not be made (e.g. unwritable folder); runs without it
  };

  explicit SingleInstance(const QString& settingsFolder);
  ~SingleInstance() override;

  // `showOther`: ask a running one to show its window (false for a --background start,
  // which must not pop a window up). `line` gets one line for anything but First.
  Outcome claim(bool showOther, std::string* line);
  // Runs when a later start asks this one to show its window.
  void onShowRequest(std::function<void()> show) { show_ = std::move(show); }

  static QString defaultSettingsFolder();
  // The local socket of `settingsFolder`.
  static QString socketPath(const QString& settingsFolder);

 private:
  bool ask(const QByteArray& request);

  QString folder_;
  QLockFile lock_;
  int server_ = -1;  // the listening socket
  std::function<void()> show_;
};

}  // namespace polarune::runner
