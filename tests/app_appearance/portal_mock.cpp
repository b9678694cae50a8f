/*
 * Runs the mock as a child process and controls it over the session bus. Starting and stopping
 * both end by polling the bus for the portal's name, so the caller goes on only once the name has
 * appeared or gone. Signals are requested through the mock's own control interface, which needs a
 * mock that is already running. An error reply or a timeout becomes a std::runtime_error.
 */
#include "portal_mock.h"

#include <QCoreApplication>
#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDeadlineTimer>
#include <QThread>

#include <stdexcept>

namespace polarune::test {

namespace {

const char* const kService = "org.freedesktop.portal.Desktop";
const char* const kPath = "/org/freedesktop/portal/desktop";
const char* const kInterface = "org.freedesktop.portal.Settings";

void mockCall(const char* method, const QVariantList& args) {
  QDBusMessage call =
      QDBusMessage::createMethodCall(kService, kPath, "org.freedesktop.DBus.Mock", method);
  call.setArguments(args);
  const QDBusMessage reply = QDBusConnection::sessionBus().call(call);
  if (reply.type() == QDBusMessage::ErrorMessage) {
    throw std::runtime_error("dbusmock " + std::string(method) + ": " +
                             reply.errorMessage().toStdString());
  }
}

void waitFor(bool owned) {
  const QDeadlineTimer deadline(20000);
  while (QDBusConnection::sessionBus().interface()->isServiceRegistered(kService).value() !=
         owned) {
    if (deadline.hasExpired()) throw std::runtime_error("dbusmock did not come or go");
    // The wait runs on the calling thread, so pending Qt events are handled here between polls.
    QCoreApplication::processEvents();
    QThread::msleep(20);
  }
}

}  // namespace

PortalMock::~PortalMock() { stop(); }

void PortalMock::start(uint scheme, bool readOne) {
  process_.setProgram("/usr/bin/python3");
  // The template's parameters are JSON, so the flag is spelled out as a word: start(1, false)
  // passes {"scheme": 1, "readOne": false}.
  process_.setArguments(
      {"-m", "dbusmock", "--template", POLARUNE_PORTAL_TEMPLATE, "-p",
       QString(R"({"scheme": %1, "readOne": %2})").arg(scheme).arg(readOne ? "true" : "false")});
  process_.setStandardOutputFile(QProcess::nullDevice());
  process_.setProcessChannelMode(QProcess::ForwardedErrorChannel);
  process_.start();
  if (!process_.waitForStarted()) throw std::runtime_error("cannot start dbusmock");
  waitFor(true);
}

void PortalMock::stop() {
  // Makes a second stop harmless, as when the destructor follows an explicit one.
  if (process_.state() == QProcess::NotRunning) return;
  process_.kill();
  process_.waitForFinished();
  waitFor(false);
}

void PortalMock::emitChange(const QString& nameSpace, const QString& key, const QVariant& value) {
  mockCall("EmitSignal", {QString(kInterface), QString("SettingChanged"), QString("ssv"),
                          QVariantList{nameSpace, key, value}});
}

}  // namespace polarune::test
