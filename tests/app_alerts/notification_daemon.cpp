/*
 * Runs python3-dbusmock as a child process and steers it over the session bus with blocking calls
 * to its mock interface. start() returns only once the service name has an owner and stop() only
 * once it has none, so a test can stop and start the daemon in turn without meeting the old one.
 * Received calls are kept by the mock, not here, so they can be read only while it runs and are
 * gone after a stop. Failures in the helpers are thrown as exceptions, which end the running test.
 */
#include "notification_daemon.h"

#include <QCoreApplication>
#include <QDBusArgument>
#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusVariant>
#include <QDeadlineTimer>
#include <QThread>

#include <stdexcept>

namespace polarune::testing {

namespace {

const char* const kService = "org.freedesktop.Notifications";
const char* const kPath = "/org/freedesktop/Notifications";
const char* const kMock = "org.freedesktop.DBus.Mock";

// Blocks until the mock answers, and turns a D-Bus error into an exception so that a failed setup
// step cannot pass for an empty result.
QDBusMessage mockCall(const char* method, const QVariantList& args) {
  QDBusMessage call = QDBusMessage::createMethodCall(kService, kPath, kMock, method);
  call.setArguments(args);
  QDBusMessage reply = QDBusConnection::sessionBus().call(call);
  if (reply.type() == QDBusMessage::ErrorMessage) {
    throw std::runtime_error("dbusmock " + std::string(method) + ": " +
                             reply.errorMessage().toStdString());
  }
  return reply;
}

// Containers inside a variant come back still marshalled.
template <class T>
T unpack(const QVariant& v) {
  // Arrays and maps arrive as a QDBusArgument and need the cast; a value already converted takes
  // the plain path below.
  if (v.metaType() == QMetaType::fromType<QDBusArgument>()) {
    return qdbus_cast<T>(v.value<QDBusArgument>());
  }
  return v.value<T>();
}

bool serviceOwned() {
  return QDBusConnection::sessionBus().interface()->isServiceRegistered(kService).value();
}

void waitFor(bool owned) {
  const QDeadlineTimer deadline(20000);
  while (serviceOwned() != owned) {
    if (deadline.hasExpired()) throw std::runtime_error("dbusmock did not come or go");
    // Keeps Qt's own events moving between the polls, since no event loop runs here.
    QCoreApplication::processEvents();
    QThread::msleep(20);
  }
}

}  // namespace

NotificationDaemon::~NotificationDaemon() { stop(); }

void NotificationDaemon::start(bool failing) {
  process_.setProgram("/usr/bin/python3");
  process_.setArguments({"-m", "dbusmock", "--template", "notification_daemon", "-p",
                         R"({"capabilities": "body actions persistence"})"});
  process_.setStandardOutputFile(QProcess::nullDevice());
  process_.setProcessChannelMode(QProcess::ForwardedErrorChannel);
  process_.start();
  if (!process_.waitForStarted()) throw std::runtime_error("cannot start dbusmock");
  // A started process is not yet a service: Python still has to load the template and claim the
  // name, and a call sent before that could find no one.
  waitFor(true);
  if (failing) {
    // Puts a Notify with the same signature over the template's, whose body only raises. It must
    // follow the wait, as it is itself a call to the mock.
    mockCall("AddMethod",
             {QString(kService), QString("Notify"), QString("susssasa{sv}i"), QString("u"),
              QString("raise dbus.exceptions.DBusException('refused', "
                      "name='org.freedesktop.DBus.Error.Failed')")});
  }
}

void NotificationDaemon::stop() {
  // Makes a second stop harmless, as when the destructor follows an explicit one.
  if (process_.state() == QProcess::NotRunning) return;
  process_.kill();
  process_.waitForFinished();
  waitFor(false);
}

std::vector<NotifyCall> NotificationDaemon::notifyCalls() const {
  // The reply is one array of (time, arguments) structures, each argument wrapped in a variant.
  // The reads below must follow that nesting exactly, and every begin needs its end before the
  // next element.
  const QDBusMessage reply = mockCall("GetMethodCalls", {QString("Notify")});
  const auto arg = reply.arguments().at(0).value<QDBusArgument>();
  std::vector<NotifyCall> calls;
  arg.beginArray();
  while (!arg.atEnd()) {
    arg.beginStructure();
    qulonglong time = 0;
    arg >> time;
    QVariantList values;
    arg.beginArray();
    while (!arg.atEnd()) {
      QDBusVariant v;
      arg >> v;
      values << v.variant();
    }
    arg.endArray();
    arg.endStructure();
    // Notify's signature susssasa{sv}i has eight arguments, so the fixed indexes below are valid
    // only after this check.
    if (values.size() != 8) throw std::runtime_error("Notify with other arguments");
    NotifyCall c;
    c.appName = values[0].toString();
    c.replacesId = values[1].toUInt();
    c.appIcon = values[2].toString();
    c.summary = values[3].toString();
    c.body = values[4].toString();
    c.actions = unpack<QStringList>(values[5]);
    c.hints = unpack<QVariantMap>(values[6]);
    c.timeout = values[7].toInt();
    calls.push_back(c);
  }
  arg.endArray();
  return calls;
}

void NotificationDaemon::invokeAction(uint id, const QString& action) const {
  mockCall("EmitSignal",
           {QString(kService), QString("ActionInvoked"), QString("us"), QVariantList{id, action}});
}

int urgencyByte(const NotifyCall& call) {
  const QVariant v = call.hints.value("urgency");
  QVariant inner = v;
  if (v.canConvert<QDBusVariant>()) inner = v.value<QDBusVariant>().variant();
  // A missing hint is an invalid variant and gives -1, and so does a 2 sent as an int: the type is
  // compared before the value is read.
  return inner.metaType().id() == QMetaType::UChar ? inner.value<uchar>() : -1;
}

}  // namespace polarune::testing
