#pragma once
// python3-dbusmock's notification daemon on the session bus of the test (the tests run under
// dbus-run-session), with the calls it received read back through its mock interface.
#include <QProcess>
#include <QString>
#include <QStringList>
#include <QVariantMap>

#include <vector>

namespace polarune::testing {

struct NotifyCall {
  QString appName;
  uint replacesId = 0;
  QString appIcon;
  QString summary;
  QString body;
  QStringList actions;
  QVariantMap hints;
  int timeout = 0;
};

class NotificationDaemon {
 public:
  NotificationDaemon() = default;
  ~NotificationDaemon();

  // Starts the daemon and waits until it owns org.freedesktop.Notifications. With
  // `failing`, every Notify answers with an error.
  void start(bool failing = false);
  void stop();

  // The Notify calls received so far, oldest first.
  std::vector<NotifyCall> notifyCalls() const;
  // The daemon emits ActionInvoked(id, action), as when the user picks an action.
  void invokeAction(uint id, const QString& action) const;

 private:
  QProcess process_;
};

// The urgency hint's value when it was sent as a byte, else -1.
int urgencyByte(const NotifyCall& call);

}  // namespace polarune::testing
