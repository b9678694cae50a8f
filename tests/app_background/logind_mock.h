#pragma once
// systemd-logind for a test: python3-dbusmock's logind template on a private bus run by a
// real dbus-daemon child. Its Inhibit hands out a real pipe descriptor and ListInhibitors
// shows the locks still held; PrepareForSleep is emitted from the mock's own connection, as
// logind would.
//
// Both children are started with posix_spawn, not QProcess: QProcess's child runs in this
// process's memory until it execs (clone with CLONE_VM), where ThreadSanitizer's bookkeeping
// for it overwrites this process's own and every report after it is unreliable.
#include <QDBusConnection>
#include <QString>

#include <functional>
#include <memory>

#include "child_process.h"

namespace polarune::test {

class LogindMock {
 public:
  LogindMock();
  ~LogindMock();
  LogindMock(const LogindMock&) = delete;
  LogindMock& operator=(const LogindMock&) = delete;

  // Whether the bus runs and the mock owns org.freedesktop.login1.
  bool ready() const { return ready_; }
  const QString& address() const { return address_; }
  // A connection of its own to the bus, for the program under test.
  QDBusConnection connect(const QString& name) const;

  // Locks held by "polarune" as the mock lists them (-1 when it cannot be asked).
  int polaruneLocks();
  // PrepareForSleep(start) from the mock, as logind sends it.
  bool emitPrepareForSleep(bool start);
  // The same signal sent by someone else on the bus.
  void sendForgedPrepareForSleep(bool start);

  // Ends the mock (logind leaving the bus) and starts it again.
  void stopLogind();
  bool startLogind();

 private:
  std::unique_ptr<testing::ChildProcess> daemon_;
  std::unique_ptr<testing::ChildProcess> mock_;
  QString address_;
  bool ready_ = false;
};

// Runs `pump` until `done` holds or `limit` passes; false on time out.
bool waitUntil(const std::function<bool()>& done, const std::function<void()>& pump,
               int limitMs = 5000);

}  // namespace polarune::test
