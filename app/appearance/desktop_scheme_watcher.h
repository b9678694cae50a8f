#pragma once
// The desktop's colour-scheme preference, read from the Settings portal on the session bus
// (org.freedesktop.appearance color-scheme: ReadOne, or Read on older portals) and followed
// through its SettingChanged signal. Widget-free: it only publishes what the desktop says.
//
// An answer of an unexpected type or value, a portal that is missing or that leaves the bus:
// one line, and preference() is empty (the window then follows the platform palette). A portal
// that comes back is read again.
#include <QDBusConnection>
#include <QObject>
#include <QString>

#include <optional>

#include "appearance/scheme_choice.h"

class QDBusMessage;
class QDBusServiceWatcher;

namespace polarune::app {

class DesktopSchemeWatcher : public QObject {
  Q_OBJECT

 public:
  static constexpr const char* kService = "org.freedesktop.portal.Desktop";
  static constexpr const char* kPath = "/org/freedesktop/portal/desktop";
  static constexpr const char* kInterface = "org.freedesktop.portal.Settings";
  static constexpr const char* kNamespace = "org.freedesktop.appearance";
  static constexpr const char* kKey = "color-scheme";

  explicit DesktopSchemeWatcher(QDBusConnection bus, QObject* parent = nullptr);

  // Subscribes to the portal's changes and asks for the current value; answers arrive later,
  // so the start-up never waits for the portal.
  void start();

  // The desktop's preference; empty while unknown.
  std::optional<DesktopPreference> preference() const { return preference_; }

 signals:
  // preference() changed.
  void changed();

 private slots:
  void onSettingChanged(const QDBusMessage& message);

 private:
  void read(bool readOne);
  void take(const QVariant& value, const char* from);
  void forget(const QString& why);
  void set(std::optional<DesktopPreference> preference);

  QDBusConnection bus_;
  QDBusServiceWatcher* serviceWatcher_ = nullptr;
  std::optional<DesktopPreference> preference_;
  bool saidFallback_ = false;
};

}  // namespace polarune::app
