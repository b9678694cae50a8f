#include "control/sleep_watch.h"

#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QDBusServiceWatcher>
#include <QDBusVariant>

#include "common/log_util.h"

namespace polarune::app {

SleepWatch::SleepWatch(QDBusConnection bus, QString reason, QObject* parent)
    : QObject(parent), bus_(std::move(bus)), reason_(std::move(reason)) {}

SleepWatch::~SleepWatch() = default;

bool SleepWatch::start() {
  if (started_) return true;
  if (!bus_.isConnected()) {
    LogUtil::info("sleep: no system bus; sleep and wake go unnoticed");
    return false;
  }
  started_ = true;
  ownerWatch_ =
      new QDBusServiceWatcher(kService, bus_, QDBusServiceWatcher::WatchForOwnerChange, this);
  connect(ownerWatch_, &QDBusServiceWatcher::serviceOwnerChanged, this,
          &SleepWatch::onOwnerChanged);
  // Naming the service makes Qt match the signal against logind's current owner; the slot
  // checks the sender once more against the owner seen here.
  bus_.connect(kService, kPath, kInterface, "PrepareForSleep", this,
               SLOT(onPrepareForSleep(bool, QDBusMessage)));
  askOwner();
  takeLock();
  return true;
}

void SleepWatch::askOwner() {
  QDBusMessage call = QDBusMessage::createMethodCall(
      "org.freedesktop.DBus", "/org/freedesktop/DBus", "org.freedesktop.DBus", "GetNameOwner");
  call << QString(kService);
  auto* watcher = new QDBusPendingCallWatcher(bus_.asyncCall(call), this);
  connect(watcher, &QDBusPendingCallWatcher::finished, this, [this](QDBusPendingCallWatcher* w) {
    w->deleteLater();
    const QDBusPendingReply<QString> reply = *w;
    if (reply.isValid() && owner_.isEmpty()) owner_ = reply.value();
  });
}

void SleepWatch::askDelayMax() {
  QDBusMessage call =
      QDBusMessage::createMethodCall(kService, kPath, "org.freedesktop.DBus.Properties", "Get");
  call << QString(kInterface) << QString("InhibitDelayMaxUSec");
  auto* watcher = new QDBusPendingCallWatcher(bus_.asyncCall(call), this);
  connect(watcher, &QDBusPendingCallWatcher::finished, this, [this](QDBusPendingCallWatcher* w) {
    w->deleteLater();
    const QDBusPendingReply<QDBusVariant> reply = *w;
    if (!reply.isValid()) return;
    bool ok = false;
    const qulonglong us = reply.value().variant().toULongLong(&ok);
    if (ok && us > 0) delayMax_ = std::chrono::milliseconds(us / 1000);
  });
}

void SleepWatch::takeLock() {
  wanted_ = true;
  if (!started_ || holdsLock() || asking_) return;
  asking_ = true;
  QDBusMessage call = QDBusMessage::createMethodCall(kService, kPath, kInterface, "Inhibit");
  call << QString("sleep") << QString("polarune") << reason_ << QString("delay");
  auto* watcher = new QDBusPendingCallWatcher(bus_.asyncCall(call), this);
  connect(watcher, &QDBusPendingCallWatcher::finished, this, [this](QDBusPendingCallWatcher* w) {
    w->deleteLater();
    asking_ = false;
    const QDBusPendingReply<QDBusUnixFileDescriptor> reply = *w;
    if (!reply.isValid()) {
      // Said once per absence of logind, not at every retry.
      if (!missingSaid_) {
        LogUtil::info("sleep: no delay lock from logind (" + reply.error().message().toStdString() +
                      "); sleep and wake go unnoticed");
      }
      missingSaid_ = true;
      return;
    }
    if (!wanted_) return;  // released while the answer was on its way: the copy closes here
    missingSaid_ = false;
    lock_ = reply.value();
    askDelayMax();
    lockChanged.publish(true);
  });
}

void SleepWatch::releaseLock() {
  wanted_ = false;
  if (!holdsLock()) return;
  // The only copy of the descriptor: resetting it closes it, which tells logind.
  lock_ = QDBusUnixFileDescriptor();
  lockChanged.publish(false);
}

void SleepWatch::onPrepareForSleep(bool start, const QDBusMessage& message) {
  if (owner_.isEmpty() || message.service() != owner_) return;
  prepareForSleep.publish(start);
}

void SleepWatch::onOwnerChanged(const QString&, const QString&, const QString& newOwner) {
  owner_ = newOwner;
  if (newOwner.isEmpty()) {
    // logind is gone and its locks with it.
    LogUtil::info("sleep: logind left the system bus; the delay lock is gone");
    const bool held = holdsLock();
    lock_ = QDBusUnixFileDescriptor();
    if (held) lockChanged.publish(false);
    return;
  }
  LogUtil::info("sleep: logind is back; taking the delay lock again");
  missingSaid_ = false;
  lock_ = QDBusUnixFileDescriptor();
  if (wanted_) takeLock();
}

}  // namespace polarune::app
