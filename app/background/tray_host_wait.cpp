/*
 * Reports once, through a callback, whether a tray host turned up within a time limit. check()
 * runs at the start, when the watcher's name is registered, and on a timer once the name was found
 * without a host. finish() is the single way out, and the first outcome wins. Checks and outcomes
 * run from the event loop, so the constructor returns before the callback runs.
 */
#include "background/tray_host_wait.h"

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusServiceWatcher>
#include <QDBusVariant>
#include <QTimer>

namespace polarune::app {

namespace {

const char* const kWatcher = "org.kde.StatusNotifierWatcher";

}  // namespace

TrayHostWait::TrayHostWait(std::chrono::milliseconds limit, std::function<void(bool, QString)> done,
                           QObject* parent)
    : QObject(parent), done_(std::move(done)) {
  QDBusConnection bus = QDBusConnection::sessionBus();
  if (!bus.isConnected()) {
    // Answered from the event loop, like every other outcome.
    QTimer::singleShot(0, this, [this] { finish(false, "no session bus"); });
    return;
  }
  auto* watcher =
      new QDBusServiceWatcher(kWatcher, bus, QDBusServiceWatcher::WatchForRegistration, this);
  connect(watcher, &QDBusServiceWatcher::serviceRegistered, this, [this] { check(); });
  // The watcher's name may come before its host registers: look again now and then, but
  // only while the name is there.
  poll_ = new QTimer(this);
  poll_->setInterval(250);
  connect(poll_, &QTimer::timeout, this, [this] { check(); });
  // A limit of 10000 ms reads as "after 10 s" in the text.
  QTimer::singleShot(limit, this, [this, limit] {
    finish(false, QStringLiteral("no %1 with a host on the session bus after %2 s")
                      .arg(kWatcher)
                      .arg(limit.count() / 1000.0));
  });
  // The name may already be registered, which the service watcher does not report.
  QTimer::singleShot(0, this, [this] { check(); });
}

bool TrayHostWait::hostRegistered() const {
  QDBusMessage get = QDBusMessage::createMethodCall(kWatcher, "/StatusNotifierWatcher",
                                                    "org.freedesktop.DBus.Properties", "Get");
  get << QString(kWatcher) << QString("IsStatusNotifierHostRegistered");
  // Blocks the caller for up to 1000 ms; a timeout or an error counts as no host, and polling asks
  // again.
  const QDBusMessage reply = QDBusConnection::sessionBus().call(get, QDBus::Block, 1000);
  if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().isEmpty()) return false;
  return reply.arguments().first().value<QDBusVariant>().variant().toBool();
}

void TrayHostWait::check() {
  if (finished_) return;
  const auto* names = QDBusConnection::sessionBus().interface();
  if (!names || !names->isServiceRegistered(kWatcher)) return;
  if (hostRegistered()) {
    finish(true, {});
  } else if (!poll_->isActive()) {
    poll_->start();
  }
}

void TrayHostWait::finish(bool found, const QString& why) {
  if (finished_) return;
  finished_ = true;
  if (poll_) poll_->stop();
  // Moved to a local, so the callable outlives this object if the callback deletes it.
  auto done = std::move(done_);
  done(found, why);
}

}  // namespace polarune::app
