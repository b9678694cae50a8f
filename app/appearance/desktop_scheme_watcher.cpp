#include "appearance/desktop_scheme_watcher.h"

#include "common/log_util.h"

#include <QDBusArgument>
#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QDBusServiceWatcher>
#include <QDBusVariant>

namespace polarune::app {

namespace {

// ReadOne answers the value in one variant, Read (older portals) in a variant inside a
// variant; a QDBusArgument may stand for either before it is taken apart.
QVariant unwrap(QVariant value) {
  for (int depth = 0; depth < 3; ++depth) {
    if (value.metaType() == QMetaType::fromType<QDBusVariant>()) {
      value = value.value<QDBusVariant>().variant();
    } else if (value.metaType() == QMetaType::fromType<QDBusArgument>()) {
      const auto arg = value.value<QDBusArgument>();
      if (arg.currentType() != QDBusArgument::VariantType) break;
      value = qdbus_cast<QDBusVariant>(arg).variant();
    } else {
      break;
    }
  }
  return value;
}

QString describe(const QVariant& value) {
  return QStringLiteral("%1 %2").arg(QString::fromLatin1(value.typeName()), value.toString());
}

}  // namespace

DesktopSchemeWatcher::DesktopSchemeWatcher(QDBusConnection bus, QObject* parent)
    : QObject(parent), bus_(std::move(bus)) {}

void DesktopSchemeWatcher::start() {
  if (!bus_.isConnected()) {
    forget(QStringLiteral("no session bus"));
    return;
  }
  // Matched by path and interface, not by the portal's name: a hook on the name holds the
  // signals back until QtDBus has looked up the name's owner, and a change the desktop makes
  // in that moment would be lost.
  // The slot takes the whole message and checks its arguments itself, so a signal of another
  // shape is reported like any unexpected answer.
  bus_.connect(QString(), kPath, kInterface, QStringLiteral("SettingChanged"), this,
               SLOT(onSettingChanged(QDBusMessage)));
  serviceWatcher_ = new QDBusServiceWatcher(
      kService, bus_,
      QDBusServiceWatcher::WatchForRegistration | QDBusServiceWatcher::WatchForUnregistration,
      this);
  connect(serviceWatcher_, &QDBusServiceWatcher::serviceUnregistered, this,
          [this] { forget(QStringLiteral("the desktop portal left the bus")); });
  connect(serviceWatcher_, &QDBusServiceWatcher::serviceRegistered, this, [this] {
    saidFallback_ = false;
    read(true);
  });
  read(true);
}

void DesktopSchemeWatcher::read(bool readOne) {
  QDBusMessage call = QDBusMessage::createMethodCall(
      kService, kPath, kInterface, readOne ? QStringLiteral("ReadOne") : QStringLiteral("Read"));
  call << QString::fromLatin1(kNamespace) << QString::fromLatin1(kKey);
  auto* pending = new QDBusPendingCallWatcher(bus_.asyncCall(call), this);
  connect(pending, &QDBusPendingCallWatcher::finished, this,
          [this, readOne](QDBusPendingCallWatcher* w) {
            w->deleteLater();
            const QDBusMessage reply = w->reply();
            if (reply.type() == QDBusMessage::ErrorMessage) {
              // An older portal has no ReadOne: ask it the old way.
              if (readOne && reply.errorName() == "org.freedesktop.DBus.Error.UnknownMethod") {
                read(false);
                return;
              }
              forget(QStringLiteral("the desktop portal gave no colour scheme (%1)")
                         .arg(reply.errorName()));
              return;
            }
            if (reply.arguments().size() != 1) {
              forget(QStringLiteral("the desktop portal answered %1 values")
                         .arg(reply.arguments().size()));
              return;
            }
            take(reply.arguments().front(), readOne ? "ReadOne" : "Read");
          });
}

void DesktopSchemeWatcher::onSettingChanged(const QDBusMessage& message) {
  const QVariantList args = message.arguments();
  if (args.size() != 3 || args[0].toString() != QLatin1String(kNamespace) ||
      args[1].toString() != QLatin1String(kKey)) {
    return;
  }
  take(args[2], "SettingChanged");
}

void DesktopSchemeWatcher::take(const QVariant& answer, const char* from) {
  const QVariant value = unwrap(answer);
  // The value is a uint32 (0 no preference, 1 dark, 2 light); nothing else is trusted.
  if (value.metaType() != QMetaType::fromType<uint>() || value.toUInt() > 2) {
    forget(QStringLiteral("the desktop portal's %1 sent color-scheme as %2")
               .arg(QLatin1String(from), describe(value)));
    return;
  }
  saidFallback_ = false;
  set(static_cast<DesktopPreference>(value.toUInt()));
}

void DesktopSchemeWatcher::forget(const QString& why) {
  if (!saidFallback_) {
    LogUtil::info("appearance: " + why.toStdString() +
                  "; following the platform palette's lightness");
    saidFallback_ = true;
  }
  set(std::nullopt);
}

void DesktopSchemeWatcher::set(std::optional<DesktopPreference> preference) {
  if (preference == preference_) return;
  preference_ = preference;
  emit changed();
}

}  // namespace polarune::app
