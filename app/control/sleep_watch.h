#pragma once

// The machine's sleep as systemd-logind announces it on the system bus: a delay lock
// (Inhibit "sleep", mode "delay") that gives the program a moment before the machine sleeps,
// and PrepareForSleep(true / false) before sleep and after wake. Widget-free; it only
// publishes what it hears and holds or lets go of the lock when asked. SleepHandOver decides
// what to do.
//
// Only logind's own connection is listened to: a signal of the same name from any other
// sender is dropped. When logind goes away the lock is gone with it; when the name comes back
// the lock is taken again. Without a system bus or logind one line says so, and nothing else
// changes.

#include <QDBusConnection>
#include <QDBusUnixFileDescriptor>
#include <QDBusVariant>
#include <QObject>
#include <QString>

#include <chrono>

#include "common/subscription.h"

class QDBusError;
class QDBusMessage;
class QDBusServiceWatcher;

namespace polarune::app {

class SleepWatch : public QObject {
  Q_OBJECT

 public:
  static constexpr const char* kService = "org.freedesktop.login1";
  static constexpr const char* kPath = "/org/freedesktop/login1";
  static constexpr const char* kInterface = "org.freedesktop.login1.Manager";
  // logind's own default for how long a delay lock may hold sleep up.
  static constexpr std::chrono::milliseconds kDefaultDelayMax{5000};

  // `reason` is shown by tools that list the locks (systemd-inhibit --list), in the user's
  // language.
  SleepWatch(QDBusConnection bus, QString reason, QObject* parent = nullptr);
  ~SleepWatch() override;

  // Listens and asks for the lock. False (one line) without a connected bus.
  bool start();
  bool started() const { return started_; }

  bool holdsLock() const { return lock_.isValid(); }
  // Asks for the lock unless it is held or asked for already; the answer comes later.
  void takeLock();
  // Closes the lock's descriptor, which lets the machine go to sleep.
  void releaseLock();
  // How long logind lets a delay lock hold sleep up (its InhibitDelayMaxUSec, read at start).
  std::chrono::milliseconds delayMax() const { return delayMax_; }

  // PrepareForSleep's argument: true before sleep, false after wake.
  Broadcast<bool> prepareForSleep;
  // The lock was taken (true) or let go of or lost (false).
  Broadcast<bool> lockChanged;

 private slots:
  void onPrepareForSleep(bool start, const QDBusMessage& message);
  void onOwnerChanged(const QString& name, const QString& oldOwner, const QString& newOwner);
  // Answers arrive as messages that are gone once the slot returns: no object outlives a
  // call, and the lock's descriptor has no copy but lock_.
  void onLockReply(const QDBusMessage& reply);
  void onLockError(const QDBusError& error);
  void onOwnerReply(const QString& owner);
  void onDelayMaxReply(const QDBusMessage& reply);

 private:
  void askOwner();
  void askDelayMax();

  QDBusConnection bus_;
  QString reason_;
  QString owner_;  // logind's unique connection name, "" while it is not on the bus
  QDBusUnixFileDescriptor lock_;
  bool asking_ = false;
  bool wanted_ = false;  // an answer that arrives after a release is let go of at once
  bool started_ = false;
  bool missingSaid_ = false;
  std::chrono::milliseconds delayMax_ = kDefaultDelayMax;
  QDBusServiceWatcher* ownerWatch_ = nullptr;
};

}  // namespace polarune::app
