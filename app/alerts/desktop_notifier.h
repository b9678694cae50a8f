#pragma once
// Desktop notifications through org.freedesktop.Notifications, called directly over D-Bus so
// that each alert keeps one notification (replaced by id, never stacked) with its own urgency.
//
// Without a notification service, or when it answers with an error, nothing else changes:
// one line says so (again only after a call has worked in between) and the caller's other
// views of the alert carry on. An "open" action invoked on one of our notifications asks the
// owner to show the window; signals about ids we did not hand out are ignored.
#include <QDBusConnection>
#include <QObject>
#include <QString>

#include <functional>
#include <map>
#include <optional>

class QDBusPendingCallWatcher;

namespace polarune::app {

class DesktopNotifier : public QObject {
  Q_OBJECT

 public:
  static constexpr const char* kService = "org.freedesktop.Notifications";
  static constexpr const char* kPath = "/org/freedesktop/Notifications";

  enum class Urgency : uchar { Low = 0, Normal = 1, Critical = 2 };

  struct Note {
    QString title;
    QString body;
    Urgency urgency = Urgency::Normal;
  };

  explicit DesktopNotifier(QDBusConnection bus = QDBusConnection::sessionBus(),
                           QObject* parent = nullptr);

  // Shows `note` as the notification of `key`, replacing the one shown for it before.
  void show(const QString& key, const Note& note);
  // Like show(), but only while the key's notification is still on screen: a value update
  // does not bring back a notification the user closed.
  void update(const QString& key, const Note& note);

  // Runs when the user picks "open" on one of our notifications.
  std::function<void()> onOpen;

  // Whether the last call reached a service (false before the first answer).
  bool reachable() const { return reachable_; }
  // Whether a call is still waiting for its answer.
  bool waiting() const;

 private slots:
  void actionInvoked(uint id, const QString& action);
  void notificationClosed(uint id, uint reason);

 private:
  struct Entry {
    uint id = 0;               // the service's id, 0 while none
    bool closed = false;       // the user (or the service) closed it
    bool pending = false;      // a call is on its way; its answer brings the id
    std::optional<Note> next;  // what to send once that answer is in
  };

  void send(const QString& key, const Note& note);
  void answered(const QString& key, QDBusPendingCallWatcher* watcher);
  std::optional<QString> keyOf(uint id) const;

  QDBusConnection bus_;
  std::map<QString, Entry> entries_;
  bool reachable_ = false;
  bool saidUnreachable_ = false;
};

}  // namespace polarune::app
