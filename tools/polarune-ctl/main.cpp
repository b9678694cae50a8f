// polarune-ctl: reads and switches the cooler through the running polarune's session D-Bus
// interface, so that nothing but polarune itself ever talks to the cooler.
#include <QCoreApplication>
#include <QDBusArgument>
#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusMetaType>
#include <QDBusObjectPath>
#include <QDBusServiceWatcher>
#include <QDBusSignature>
#include <QDBusUnixFileDescriptor>
#include <QDBusVariant>
#include <QDateTime>
#include <QDir>
#include <QFileInfo>
#include <QObject>
#include <QSocketNotifier>
#include <QThread>

#include <csignal>
#include <cstdio>

#include <unistd.h>

#include "ctl_arguments.h"
#include "ctl_output.h"

namespace polarune::ctl {
namespace {

// The one object the commands talk to. Reading all properties goes to the same path, under the
// standard Properties interface.
const QString kService = "io.github.polarune.Polarune";
const QString kPath = "/io/github/polarune/Polarune/Cooler1";
const QString kInterface = "io.github.polarune.Polarune.Cooler1";
const char* const kNotRunningText =
    "polarune is not running on this session. Start it (from the desktop's menu, or "
    "\"polarune --background\" to keep it in the tray) and try again.\n";

// Flushed each time because stdout into a pipe is block-buffered: a reader of "watch" would
// otherwise wait for many changes before it saw the first.
void print(const QString& text) {
  const QByteArray bytes = text.toUtf8();
  std::fwrite(bytes.constData(), 1, bytes.size(), stdout);
  std::fflush(stdout);
}

void printError(const QString& text) {
  const QByteArray bytes = ("polarune-ctl: " + text).toUtf8();
  std::fwrite(bytes.constData(), 1, bytes.size(), stderr);
}

// The exit code of a reply, with the message printed for an error.
int exitOf(const QDBusMessage& reply) {
  // kOk is 0, so callers can write "if (const int code = exitOf(reply)) return code;" and go on
  // only with a real reply.
  if (reply.type() == QDBusMessage::ReplyMessage) return kOk;
  const QString name = reply.errorName();
  // Nobody owns the name, the connection is gone, or no answer came within the time limit of
  // call(). The bus's own wording is replaced by advice on starting polarune.
  if (name == "org.freedesktop.DBus.Error.ServiceUnknown" ||
      name == "org.freedesktop.DBus.Error.NameHasNoOwner" ||
      name == "org.freedesktop.DBus.Error.NoReply" ||
      name == "org.freedesktop.DBus.Error.Disconnected") {
    printError(kNotRunningText);
    return kNotRunning;
  }
  printError(reply.errorMessage() + "\n");
  // The message is already printed; these names only choose the exit code, so that a script can
  // tell a refusal from a bad value.
  if (name == "org.freedesktop.DBus.Error.AccessDenied") return kRefused;
  if (name == "org.freedesktop.DBus.Error.InvalidArgs") return kUsage;
  return kFailed;
}

// A call polarune turns away for the calls of this second (other scripts' too) is asked again
// once the next second has begun, twice at most.
QDBusMessage call(const QString& method, const QVariantList& args = {},
                  const QString& interface = kInterface) {
  QDBusMessage m = QDBusMessage::createMethodCall(kService, kPath, interface, method);
  m.setArguments(args);
  QDBusMessage reply;
  for (int attempt = 0; attempt < 3; ++attempt) {
    // 1100 ms is longer than a second, so the next attempt always falls into a later one. Two
    // waits add at most 2.2 s.
    if (attempt > 0) QThread::msleep(1100);
    // Blocks for up to 15 s per attempt without running the event loop.
    reply = QDBusConnection::sessionBus().call(m, QDBus::Block, 15'000);
    // A successful reply has an empty error name and leaves the loop as well. If the third attempt
    // is also turned away, its error is returned and exitOf makes it kFailed.
    if (reply.errorName() != "org.freedesktop.DBus.Error.LimitsExceeded") break;
  }
  return reply;
}

QString isoUtc(qint64 ms) {
  return QDateTime::fromMSecsSinceEpoch(ms).toUTC().toString(Qt::ISODateWithMs);
}

int status(const Invocation& inv) {
  const QDBusMessage reply = call("GetAll", {kInterface}, "org.freedesktop.DBus.Properties");
  if (const int code = exitOf(reply)) return code;
  // The map arrives still marshalled inside a QDBusArgument; qdbus_cast unpacks it.
  const QVariantMap properties = qdbus_cast<QVariantMap>(reply.arguments().value(0));
  print(inv.json ? statusJson(properties) : statusText(properties));
  return kOk;
}

int history(const Invocation& inv) {
  const QString metric = inv.operands[0];
  // --since is relative, while the call takes a point in time: 10m gives now minus 600'000 ms.
  const qint64 since = QDateTime::currentMSecsSinceEpoch() - inv.sinceMs;
  // The C++ types decide the D-Bus signature, here string, int64, uint32. A plain 0 would go out
  // as an int32.
  const QDBusMessage reply = call("GetHistory", {metric, since, uint(0)});
  if (const int code = exitOf(reply)) return code;
  QString out = inv.csv ? "time (UTC)," + metric + "\n" : QString();
  const QDBusArgument arg = reply.arguments().value(0).value<QDBusArgument>();
  // The reply is an array of (time, value) structures, read in place. Each one must be entered and
  // left, and its fields read in this order, or the reader loses its position.
  arg.beginArray();
  while (!arg.atEnd()) {
    qint64 t = 0;
    double v = 0;
    arg.beginStructure();
    arg >> t >> v;
    arg.endStructure();
    out += isoUtc(t) + (inv.csv ? "," : "\t") + QString::number(v, 'g', 10) + "\n";
  }
  arg.endArray();
  print(out);
  return kOk;
}

int rules() {
  const QDBusMessage reply = call("ListRules");
  if (const int code = exitOf(reply)) return code;
  const QDBusArgument arg = reply.arguments().value(0).value<QDBusArgument>();
  QList<QVariantMap> list;
  // Relies on the element type being a map of variants, one map per rule, which rulesText then
  // reads by key.
  arg >> list;
  print(rulesText(list));
  return kOk;
}

int exportCsv(const Invocation& inv) {
  const qint64 since = QDateTime::currentMSecsSinceEpoch() - inv.sinceMs;
  // polarune runs elsewhere: the file is named from here.
  const QString path = QFileInfo(inv.operands[0]).absoluteFilePath();
  // There is nothing to print on success: polarune writes the file, and the exit code tells the
  // rest.
  return exitOf(call("ExportCsv", {since, path}));
}

int metrics() {
  const QDBusMessage reply = call("GetMetrics");
  if (const int code = exitOf(reply)) return code;
  print(reply.arguments().value(0).toString());
  return kOk;
}

int exportSettings(const Invocation& inv) {
  // Made absolute for the same reason as in exportCsv: polarune would resolve a relative name
  // against its own working directory.
  return exitOf(call("ExportSettings", {QFileInfo(inv.operands[0]).absoluteFilePath()}));
}

// The flag is passed on as it is; polarune decides what an unknown field means. The reply lists
// the changes, and an empty list is still a success.
int importSettings(const Invocation& inv) {
  const QDBusMessage reply =
      call("ImportSettings", {QFileInfo(inv.operands[0]).absoluteFilePath(), inv.skipUnknown});
  if (const int code = exitOf(reply)) return code;
  const QStringList changes = reply.arguments().value(0).toStringList();
  print(changes.isEmpty() ? QStringLiteral("nothing changed\n") : changes.join("\n") + "\n");
  return kOk;
}

// Prints every PropertiesChanged of the interface until SIGINT/SIGTERM or polarune leaves.
class Watcher : public QObject {
  Q_OBJECT
 public:
  // Stays kOk when a signal ends the watch; only onGone changes it.
  int exitCode = kOk;
 public slots:
  void onChanged(const QString& interface, const QVariantMap& changed, const QStringList&) {
    // PropertiesChanged is one signal shared by all interfaces of an object, so those of other
    // interfaces have to be dropped here.
    if (interface != kInterface) return;
    print(changeLine(isoUtc(QDateTime::currentMSecsSinceEpoch()), changed));
  }
  void onGone() {
    printError("polarune quit\n");
    exitCode = kNotRunning;
    QCoreApplication::quit();
  }
};

// Carries a signal into the event loop. A handler may only call async-signal-safe functions, which
// write() is and QCoreApplication::quit() is not, so the handler writes a byte and the notifier in
// watch() does the quitting.
int signalPipe[2] = {-1, -1};
void onSignal(int) {
  const char c = 1;
  [[maybe_unused]] const auto n = ::write(signalPipe[1], &c, 1);
}

int watch() {
  QDBusConnection bus = QDBusConnection::sessionBus();
  // Without this check a watch would sit silent on a service that is not there. A failed query
  // reads as false too.
  if (!bus.interface()->isServiceRegistered(kService).value()) {
    printError(kNotRunningText);
    return kNotRunning;
  }
  Watcher watcher;
  // Subscribed before the starting state is fetched, so a change in between is not lost; it is
  // delivered once the event loop runs.
  bus.connect(kService, kPath, "org.freedesktop.DBus.Properties", "PropertiesChanged", &watcher,
              SLOT(onChanged(QString, QVariantMap, QStringList)));
  QDBusServiceWatcher gone(kService, bus, QDBusServiceWatcher::WatchForUnregistration);
  QObject::connect(&gone, &QDBusServiceWatcher::serviceUnregistered, &watcher, &Watcher::onGone);
  // Interrupted is the normal end of a watch.
  if (::pipe(signalPipe) == 0) {
    std::signal(SIGINT, onSignal);
    std::signal(SIGTERM, onSignal);
  }
  // Needs the read end, so it comes after pipe(). A signal that arrives during the blocking call
  // below leaves its byte in the pipe, and the notifier fires as soon as exec() starts. The byte
  // is not read back, as the first one already ends the program.
  QSocketNotifier notifier(signalPipe[0], QSocketNotifier::Read);
  QObject::connect(&notifier, &QSocketNotifier::activated, [] { QCoreApplication::quit(); });
  // The starting state first, so that a reader has every value without waiting.
  const QDBusMessage reply = call("GetAll", {kInterface}, "org.freedesktop.DBus.Properties");
  if (const int code = exitOf(reply)) return code;
  // Called directly with our own interface name, so the full state passes the filter and prints as
  // an ordinary change line.
  watcher.onChanged(kInterface, qdbus_cast<QVariantMap>(reply.arguments().value(0)), {});
  QCoreApplication::exec();
  return watcher.exitCode;
}

// QtDBus registers its own types lazily, from whichever thread needs one first; when the
// bus thread and this one race for it, a reply or a signal is read before the type exists
// ("Trying to construct an instance of an invalid type"). Everything a call may carry is
// registered here, on this thread, before the first message.
void registerDBusTypes() {
  qRegisterMetaType<QDBusArgument>();
  qRegisterMetaType<QDBusObjectPath>();
  qRegisterMetaType<QDBusSignature>();
  qRegisterMetaType<QDBusVariant>();
  qRegisterMetaType<QDBusUnixFileDescriptor>();
  qRegisterMetaType<QDBusMessage>();
  // Containers need qDBusRegisterMetaType, which also installs the code that marshals them.
  qDBusRegisterMetaType<QVariantMap>();
  qDBusRegisterMetaType<QStringList>();
  qDBusRegisterMetaType<QList<QDBusObjectPath>>();
  qDBusRegisterMetaType<QList<QDBusSignature>>();
  qDBusRegisterMetaType<QList<QDBusVariant>>();
  qDBusRegisterMetaType<QList<QVariantMap>>();
}

int run(const Invocation& inv) {
  // Has to precede the first use of sessionBus(), which opens the connection.
  registerDBusTypes();
  if (!QDBusConnection::sessionBus().isConnected()) {
    printError("no session D-Bus. " + QString(kNotRunningText));
    return kNotRunning;
  }
  if (inv.command == "status") return status(inv);
  if (inv.command == "watch") return watch();
  // The operand is there because parseArguments has checked the count.
  if (inv.command == "mode") return exitOf(call("SwitchMode", {inv.operands[0]}));
  if (inv.command == "connect") return exitOf(call("Connect", {inv.operands[0]}));
  if (inv.command == "disconnect") return exitOf(call("Disconnect"));
  if (inv.command == "history") return history(inv);
  if (inv.command == "metrics") return metrics();
  if (inv.command == "rules") return rules();
  if (inv.command == "export-settings") return exportSettings(inv);
  if (inv.command == "import-settings") return importSettings(inv);
  // Only "export" is left, since parseArguments lets no name through that is not in its table.
  return exportCsv(inv);
}

}  // namespace
}  // namespace polarune::ctl

int main(int argc, char** argv) {
  using namespace polarune::ctl;
  QCoreApplication app(argc, argv);
  QString error;
  // arguments() starts with the program name, which parseArguments does not expect.
  const auto inv = parseArguments(app.arguments().mid(1), &error);
  if (!inv) {
    printError(error + "\n" + "Try \"polarune-ctl --help\".\n");
    return kUsage;
  }
  // Answered before run(), so help works without a session bus or a running polarune.
  if (inv->help) {
    print(helpText(inv->command));
    return kOk;
  }
  return run(*inv);
}

#include "main.moc"
