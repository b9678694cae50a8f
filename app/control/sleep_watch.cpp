/*
 * Talks to logind over D-Bus with calls whose answers land in slots, so no method here blocks on
 * them. start subscribes first, then asks for the owner of the service name and for the delay
 * lock; sleep signals pass to prepareForSleep once that owner is known. wanted_, asking_ and lock_
 * together carry the state of the lock: desired, requested, held. A change of owner drops the held
 * descriptor and, if the lock is still wanted, sends the request again.
 */
#include "control/sleep_watch.h"

#include <QDBusError>
#include <QDBusMessage>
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
  // Has to be set before takeLock below, which sends nothing while it is false.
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
  bus_.callWithCallback(call, this, SLOT(onOwnerReply(QString)));
}

void SleepWatch::onOwnerReply(const QString& owner) {
  // An owner already learned from onOwnerChanged is kept; the reply only fills an empty one.
  if (owner_.isEmpty()) owner_ = owner;
}

void SleepWatch::askDelayMax() {
  QDBusMessage call =
      QDBusMessage::createMethodCall(kService, kPath, "org.freedesktop.DBus.Properties", "Get");
  call << QString(kInterface) << QString("InhibitDelayMaxUSec");
  bus_.callWithCallback(call, this, SLOT(onDelayMaxReply(QDBusMessage)));
}

void SleepWatch::onDelayMaxReply(const QDBusMessage& reply) {
  if (reply.arguments().isEmpty()) return;
  bool ok = false;
  // Properties.Get wraps its result in a D-Bus variant, hence the unwrapping. 5000000 microseconds
  // become 5000 ms; a zero or a non-number leaves delayMax_ as it was.
  const qulonglong us = reply.arguments().at(0).value<QDBusVariant>().variant().toULongLong(&ok);
  if (ok && us > 0) delayMax_ = std::chrono::milliseconds(us / 1000);
}

void SleepWatch::takeLock() {
  // Recorded even when no call goes out: onLockReply and onOwnerChanged both read it later.
  wanted_ = true;
  if (!started_ || holdsLock() || asking_) return;
  QDBusMessage call = QDBusMessage::createMethodCall(kService, kPath, kInterface, "Inhibit");
  call << QString("sleep") << QString("polarune") << reason_ << QString("delay");
  // The result is false when the call could not be queued, so a later takeLock may try again.
  asking_ = bus_.callWithCallback(call, this, SLOT(onLockReply(QDBusMessage)),
                                  SLOT(onLockError(QDBusError)));
}

void SleepWatch::onLockReply(const QDBusMessage& reply) {
  asking_ = false;
  const QDBusUnixFileDescriptor fd = reply.arguments().isEmpty()
                                         ? QDBusUnixFileDescriptor()
                                         : reply.arguments().at(0).value<QDBusUnixFileDescriptor>();
  if (!fd.isValid()) {
    onLockError(QDBusError(QDBusError::InvalidSignature, "no descriptor in the answer"));
    return;
  }
  // A release followed by a new take before the answer arrives sets wanted_ again, and this one
  // answer serves the second take.
  if (!wanted_) return;  // released while the answer was on its way: closed with the message
  missingSaid_ = false;
  lock_ = fd;
  askDelayMax();
  lockChanged.publish(true);
}

void SleepWatch::onLockError(const QDBusError& error) {
  asking_ = false;
  // Said once per absence of logind, not at every try.
  if (!missingSaid_) {
    LogUtil::info("sleep: no delay lock from logind (" + error.message().toStdString() +
                  "); sleep and wake go unnoticed");
  }
  missingSaid_ = true;
}

void SleepWatch::releaseLock() {
  wanted_ = false;
  if (!holdsLock()) return;
  // The only copy of the descriptor: resetting it closes it, which tells logind.
  lock_ = QDBusUnixFileDescriptor();
  lockChanged.publish(false);
}

void SleepWatch::onPrepareForSleep(bool start, const QDBusMessage& message) {
  // While the owner is unknown there is nothing to compare the sender with, so signals are
  // dropped.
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
  // The name can pass from one owner straight to another without the branch above. A descriptor
  // left here would make takeLock believe the lock is held.
  lock_ = QDBusUnixFileDescriptor();
  if (wanted_) takeLock();
}

}  // namespace polarune::app
