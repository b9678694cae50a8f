/*
 * Keeps one profile string in step with a D-Bus daemon that can go by either of two names. The
 * constructor subscribes to both names, then follow() picks the registered one and ask() fetches
 * its value without blocking; later changes arrive through onPropertiesChanged(). New values from
 * each of these routes go through setProfile(), which publishes only real changes. following_ ties
 * the routes together: replies and signals that do not belong to the followed name are dropped.
 */
#include "rules/power_profile_watch.h"

#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QDBusServiceWatcher>
#include <QDBusVariant>

#include <array>

#include "common/log_util.h"

namespace polarune::app::rules {

namespace {

// The service name doubles as the interface name: ask() passes it to Get, and
// onPropertiesChanged() compares it with the interface that changed.
struct DaemonName {
  const char* service;
  const char* path;
};
// The current name first; the older one is what daemons before 0.20 (and the test mock) own.
constexpr std::array<DaemonName, 2> kNames = {{
    {"org.freedesktop.UPower.PowerProfiles", "/org/freedesktop/UPower/PowerProfiles"},
    {"net.hadess.PowerProfiles", "/net/hadess/PowerProfiles"},
}};

// A profile name from outside is at most this long; anything else reads as unknown.
constexpr qsizetype kMaxProfileLength = 32;

}  // namespace

PowerProfileWatch::PowerProfileWatch(QDBusConnection bus, QObject* parent)
    : QObject(parent), bus_(std::move(bus)) {
  if (!bus_.isConnected()) {
    LogUtil::info("rules: no system bus; power-profile rules never hold");
    saidAbsent_ = true;
    return;
  }
  watcher_ = new QDBusServiceWatcher(this);
  watcher_->setConnection(bus_);
  watcher_->setWatchMode(QDBusServiceWatcher::WatchForOwnerChange);
  // Both names are watched and connected once here, so follow() can move between them without
  // touching any subscription.
  for (const DaemonName& n : kNames) {
    watcher_->addWatchedService(n.service);
    bus_.connect(n.service, n.path, "org.freedesktop.DBus.Properties", "PropertiesChanged", this,
                 SLOT(onPropertiesChanged(QString, QVariantMap, QStringList)));
  }
  connect(watcher_, &QDBusServiceWatcher::serviceOwnerChanged, this, [this] { follow(); });
  follow();
}

PowerProfileWatch::~PowerProfileWatch() = default;

void PowerProfileWatch::follow() {
  QDBusConnectionInterface* names = bus_.interface();
  following_ = -1;
  // A failed registration check gives false, and a missing bus interface skips the loop, so both
  // read as an absent daemon.
  for (std::size_t i = 0; i < kNames.size() && names; ++i) {
    if (names->isServiceRegistered(kNames[i].service).value()) {
      following_ = static_cast<int>(i);
      break;
    }
  }
  if (following_ < 0) {
    if (!saidAbsent_) {
      LogUtil::info(
          "rules: power-profiles-daemon is not on the system bus; power-profile rules "
          "never hold until it is");
    }
    saidAbsent_ = true;
    setProfile("");
    return;
  }
  if (saidAbsent_)
    LogUtil::info(std::string("rules: power-profiles-daemon is back (") +
                  kNames[static_cast<std::size_t>(following_)].service + ")");
  saidAbsent_ = false;
  ask(following_);
}

void PowerProfileWatch::ask(int which) {
  const DaemonName& n = kNames[static_cast<std::size_t>(which)];
  QDBusMessage get =
      QDBusMessage::createMethodCall(n.service, n.path, "org.freedesktop.DBus.Properties", "Get");
  get << QString(n.service) << QString("ActiveProfile");
  // The call gives up after 5000 ms. Its watcher is a child of this object, so no answer is
  // delivered once the object is gone.
  auto* call = new QDBusPendingCallWatcher(bus_.asyncCall(get, 5000), this);
  connect(call, &QDBusPendingCallWatcher::finished, this,
          [this, which](QDBusPendingCallWatcher* w) {
            w->deleteLater();
            const QDBusPendingReply<QDBusVariant> reply = *w;
            if (which != following_) return;  // a late answer from a name no longer followed
            if (reply.isError()) {
              setProfile("");
              return;
            }
            const QString p = reply.value().variant().toString();
            setProfile(p.size() <= kMaxProfileLength ? p.toStdString() : std::string());
          });
}

void PowerProfileWatch::onPropertiesChanged(const QString& interface, const QVariantMap& changed,
                                            const QStringList&) {
  // following_ has to be tested first, since -1 is no index into kNames.
  if (following_ < 0 || interface != kNames[static_cast<std::size_t>(following_)].service) return;
  const auto it = changed.find("ActiveProfile");
  if (it == changed.end()) return;
  const QString p = it->toString();
  setProfile(p.size() <= kMaxProfileLength ? p.toStdString() : std::string());
}

void PowerProfileWatch::setProfile(const std::string& profile) {
  // A repeated value, such as the answer to a fresh Get after the owner changed, publishes
  // nothing.
  if (profile == profile_) return;
  profile_ = profile;
  changed.publish(profile_);
}

}  // namespace polarune::app::rules
