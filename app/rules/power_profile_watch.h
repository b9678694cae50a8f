#pragma once
// The system's power profile, from power-profiles-daemon on the system bus: `ActiveProfile`
// of org.freedesktop.UPower.PowerProfiles, or of the older net.hadess.PowerProfiles when only
// that name is there, kept current by PropertiesChanged. When the daemon is absent or leaves
// the bus the profile is "" (one line says so) until it comes back. Widget-free; it only
// publishes what it sees.
#include <QDBusConnection>
#include <QObject>
#include <QString>

#include <memory>
#include <string>

#include "common/subscription.h"

class QDBusServiceWatcher;

namespace polarune::app::rules {

class PowerProfileWatch : public QObject {
  Q_OBJECT

 public:
  // Watches `bus` (the system bus in the program, a private one in tests).
  explicit PowerProfileWatch(QDBusConnection bus, QObject* parent = nullptr);
  ~PowerProfileWatch() override;

  // "performance", "balanced", "power-saver", or "" while nothing is known.
  const std::string& profile() const { return profile_; }

  Broadcast<std::string> changed;

 private slots:
  void onPropertiesChanged(const QString& interface, const QVariantMap& changed,
                           const QStringList& invalidated);

 private:
  void follow();  // picks the name to follow and reads its profile
  void ask(int which);
  void setProfile(const std::string& profile);

  QDBusConnection bus_;
  QDBusServiceWatcher* watcher_ = nullptr;
  int following_ = -1;  // index into the known names, -1 none
  std::string profile_;
  bool saidAbsent_ = false;
};

}  // namespace polarune::app::rules
