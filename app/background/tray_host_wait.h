#pragma once

// Waits for a tray host before the tray icon is made. Qt decides once, when the first tray
// icon is made, whether it exports a StatusNotifierItem (a watcher is on the session bus) or
// falls back to the X11 tray; a program started at login may be up before the panel. So the
// icon waits for org.kde.StatusNotifierWatcher, with a host registered on it, for up to
// `limit`, and only then asks Qt.

#include <QObject>
#include <QString>

#include <chrono>
#include <functional>

class QTimer;

namespace polarune::app {

class TrayHostWait : public QObject {
 public:
  static constexpr std::chrono::milliseconds kLimit{10000};

  // `done(found, why)` runs once, from the event loop: found = a StatusNotifierWatcher with a
  // host is there; otherwise `why` says what was missing.
  TrayHostWait(std::chrono::milliseconds limit, std::function<void(bool found, QString why)> done,
               QObject* parent = nullptr);

 private:
  bool hostRegistered() const;
  void check();
  void finish(bool found, const QString& why);

  std::function<void(bool, QString)> done_;
  QTimer* poll_ = nullptr;
  bool finished_ = false;
};

}  // namespace polarune::app
