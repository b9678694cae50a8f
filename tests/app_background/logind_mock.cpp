/*
 * Runs a private bus daemon and a mock logind on it as two child processes, and drives the mock
 * with D-Bus calls. The daemon comes first, because the address it prints is what the mock and
 * each connection need. The calls made here share one named client connection, opened on first use
 * and closed in the destructor. Failures to start or to get an answer come back as return values,
 * not exceptions.
 */
#include "logind_mock.h"

#include <QCoreApplication>
#include <QDBusArgument>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusVariant>
#include <QElapsedTimer>
#include <QThread>

#include <chrono>
#include <stdexcept>
#include <string>
#include <vector>

namespace polarune::test {

namespace {
constexpr const char* kClient = "logind-mock-client";
}

// The condition is tested before the clock, so one that already holds succeeds without a pump. The
// limit is looked at only between rounds, so a slow pump can overrun it.
bool waitUntil(const std::function<bool()>& done, const std::function<void()>& pump, int limitMs) {
  QElapsedTimer timer;
  timer.start();
  while (!done()) {
    if (timer.elapsed() > limitMs) return false;
    pump();
    QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    QThread::msleep(1);
  }
  return true;
}

LogindMock::LogindMock() {
  try {
    daemon_ = std::make_unique<testing::ChildProcess>(std::vector<std::string>{
        "/usr/bin/dbus-daemon", "--session", "--nofork", "--print-address=1"});
  } catch (const std::exception&) {
    return;
  }
  // The daemon prints its address as one line on standard output. No line within five seconds
  // gives an empty address, and the mock stays not ready.
  address_ =
      QString::fromStdString(daemon_->readLine(std::chrono::seconds(5)).value_or("")).trimmed();
  if (address_.isEmpty()) return;
  ready_ = startLogind();
}

LogindMock::~LogindMock() {
  stopLogind();
  // Qt keeps connections by name, so one left open would be handed to the next LogindMock although
  // its bus has another address.
  QDBusConnection::disconnectFromBus(kClient);
  daemon_.reset();
}

QDBusConnection LogindMock::connect(const QString& name) const {
  return QDBusConnection::connectToBus(address_, name);
}

bool LogindMock::startLogind() {
  try {
    // The mock looks for the system bus, and this variable makes the private daemon that bus. To
    // start again, call stopLogind first: the new child is created before the old one is let go.
    mock_ = std::make_unique<testing::ChildProcess>(
        // Its log of calls would otherwise fill the unread pipe of its standard output.
        std::vector<std::string>{"/usr/bin/python3", "-m", "dbusmock", "--system", "--template",
                                 "logind", "--logfile", "/dev/null"},
        std::vector<std::string>{"DBUS_SYSTEM_BUS_ADDRESS=" + address_.toStdString()});
  } catch (const std::exception&) {
    return false;
  }
  QDBusConnection client = connect(kClient);
  return waitUntil(
      [&client] {
        return client.interface()->isServiceRegistered("org.freedesktop.login1").value();
      },
      [] {}, 20000);
}

void LogindMock::stopLogind() { mock_.reset(); }

int LogindMock::polaruneLocks() {
  QDBusMessage call =
      QDBusMessage::createMethodCall("org.freedesktop.login1", "/org/freedesktop/login1",
                                     "org.freedesktop.login1.Manager", "ListInhibitors");
  const QDBusMessage reply = connect(kClient).call(call, QDBus::Block, 3000);
  if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().isEmpty()) return -1;
  const QDBusArgument list = reply.arguments().at(0).value<QDBusArgument>();
  int count = 0;
  list.beginArray();
  while (!list.atEnd()) {
    QString what, who, why, mode;
    uint uid = 0, pid = 0;
    list.beginStructure();
    // Values come out in the order they were sent, so all six are read although three decide the
    // count.
    list >> what >> who >> why >> mode >> uid >> pid;
    list.endStructure();
    if (who == "polarune" && what == "sleep" && mode == "delay") ++count;
  }
  list.endArray();
  return count;
}

bool LogindMock::emitPrepareForSleep(bool start) {
  QDBusMessage call =
      QDBusMessage::createMethodCall("org.freedesktop.login1", "/org/freedesktop/login1",
                                     "org.freedesktop.DBus.Mock", "EmitSignal");
  // The mock is asked to emit the signal itself, so it arrives with the mock's connection as its
  // sender. The arguments are interface, signal name, signature and the list of values.
  call << QString("org.freedesktop.login1.Manager") << QString("PrepareForSleep") << QString("b")
       << QVariant(QVariantList{QVariant(start)});
  const QDBusMessage reply = connect(kClient).call(call, QDBus::Block, 3000);
  return reply.type() == QDBusMessage::ReplyMessage;
}

void LogindMock::sendForgedPrepareForSleep(bool start) {
  // Path, interface and name match the real signal; only the sender differs, being the client
  // connection. A receiver can tell them apart by that alone.
  QDBusMessage signal = QDBusMessage::createSignal(
      "/org/freedesktop/login1", "org.freedesktop.login1.Manager", "PrepareForSleep");
  signal << start;
  connect(kClient).send(signal);
}

}  // namespace polarune::test
