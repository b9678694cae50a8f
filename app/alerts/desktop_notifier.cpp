#include "alerts/desktop_notifier.h"

#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QDBusVariant>
#include <QVariantMap>

#include "common/log_util.h"
#include "common/my_localizations.h"

namespace polarune::app {

namespace {

const char* const kInterface = "org.freedesktop.Notifications";
const char* const kAppId = "io.github.polarune.Polarune";
const char* const kOpenAction = "open";
// A notification that is not critical goes away on its own after this long.
constexpr int kDefaultTimeoutMs = -1;

}  // namespace

DesktopNotifier::DesktopNotifier(QDBusConnection bus, QObject* parent)
    : QObject(parent), bus_(std::move(bus)) {
  // Subscribing to the well-known name: Qt follows its owner, so only the service itself
  // can reach these slots, also after it restarts.
  bus_.connect(kService, kPath, kInterface, "ActionInvoked", this,
               SLOT(actionInvoked(uint, QString)));
  bus_.connect(kService, kPath, kInterface, "NotificationClosed", this,
               SLOT(notificationClosed(uint, uint)));
}

void DesktopNotifier::show(const QString& key, const Note& note) {
  Entry& e = entries_[key];
  e.closed = false;
  send(key, note);
}

void DesktopNotifier::update(const QString& key, const Note& note) {
  auto it = entries_.find(key);
  if (it == entries_.end() || it->second.closed) return;
  send(key, note);
}

void DesktopNotifier::send(const QString& key, const Note& note) {
  Entry& e = entries_[key];
  if (e.pending) {
    // The id of the notification to replace is still on its way.
    e.next = note;
    return;
  }
  QDBusMessage call = QDBusMessage::createMethodCall(kService, kPath, kInterface, "Notify");
  QVariantMap hints;
  hints.insert("urgency", QVariant::fromValue(static_cast<uchar>(note.urgency)));
  hints.insert("desktop-entry", QString(kAppId));
  call << QString("polarune") << e.id << QString(kAppId) << note.title << note.body
       << QStringList{kOpenAction, app::tr("打开")} << hints << kDefaultTimeoutMs;
  e.pending = true;
  auto* watcher = new QDBusPendingCallWatcher(bus_.asyncCall(call), this);
  connect(watcher, &QDBusPendingCallWatcher::finished, this,
          [this, key](QDBusPendingCallWatcher* w) { answered(key, w); });
}

void DesktopNotifier::answered(const QString& key, QDBusPendingCallWatcher* watcher) {
  watcher->deleteLater();
  Entry& e = entries_[key];
  e.pending = false;
  QDBusPendingReply<uint> reply = *watcher;
  if (reply.isError()) {
    reachable_ = false;
    if (!saidUnreachable_) {
      saidUnreachable_ = true;
      LogUtil::info("alerts: no desktop notification (" + reply.error().name().toStdString() +
                    "); the alert shows in the window and the tray");
    }
    // The old id may be gone with the service: the next call starts a new notification.
    e.id = 0;
  } else {
    reachable_ = true;
    saidUnreachable_ = false;
    e.id = reply.value();
  }
  if (e.next) {
    const Note note = *e.next;
    e.next.reset();
    send(key, note);
  }
}

bool DesktopNotifier::waiting() const {
  for (const auto& [key, e] : entries_) {
    if (e.pending) return true;
  }
  return false;
}

std::optional<QString> DesktopNotifier::keyOf(uint id) const {
  if (id == 0) return std::nullopt;
  for (const auto& [key, e] : entries_) {
    if (e.id == id) return key;
  }
  return std::nullopt;
}

void DesktopNotifier::actionInvoked(uint id, const QString& action) {
  if (!keyOf(id)) return;
  if ((action == kOpenAction || action == "default") && onOpen) onOpen();
}

void DesktopNotifier::notificationClosed(uint id, uint) {
  if (auto key = keyOf(id)) {
    Entry& e = entries_[*key];
    e.closed = true;
    e.id = 0;
  }
}

}  // namespace polarune::app
