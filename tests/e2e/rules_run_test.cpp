// The automatic switching in the whole program: the real polarune against a simulated
// cooler, on the private session bus the test runs on and a private bus of its own standing
// in for the system bus (where python3-dbusmock plays power-profiles-daemon). The programs a
// rule waits for are real child processes: /bin/sleep copied under a name no other process
// has.
#include "child_process.h"
#include "program_run.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusVariant>
#include <QObject>
#include <QVariantMap>

#include <unistd.h>

#include <chrono>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <memory>

namespace polarune::testing {
namespace {

using namespace std::chrono_literals;
namespace fs = std::filesystem;

const QString kService = "io.github.polarune.Polarune";
const QString kPath = "/io/github/polarune/Polarune/Cooler1";
const QString kInterface = "io.github.polarune.Polarune.Cooler1";

const std::string kWorld =
    R"({"cpuTemperature": 45, "coolers": [{"name": "Cooler-R", "id": "AA:BB:CC:DD:EE:32",
        "generation": 3, "mode": 4}]})";
const std::string kConfig =
    R"({"blueAutoConnect":true,"blueAutoConnectName":"Cooler-R","langCode":"en"})";

QDBusMessage call(const QString& method, const QVariantList& args = {}) {
  QDBusMessage m = QDBusMessage::createMethodCall(kService, kPath, kInterface, method);
  m.setArguments(args);
  return QDBusConnection::sessionBus().call(m, QDBus::Block, 10'000);
}

QVariantMap properties() {
  QDBusMessage m =
      QDBusMessage::createMethodCall(kService, kPath, "org.freedesktop.DBus.Properties", "GetAll");
  m << kInterface;
  const QDBusMessage reply = QDBusConnection::sessionBus().call(m, QDBus::Block, 10'000);
  if (reply.type() != QDBusMessage::ReplyMessage) return {};
  return qdbus_cast<QVariantMap>(reply.arguments().value(0));
}

QString mode() { return properties().value("Mode").toString(); }
QString activeRule() { return properties().value("ActiveRule").toString(); }

// The values ActiveRule was announced with, in order.
class RuleChanges : public QObject {
  Q_OBJECT
 public:
  RuleChanges() {
    QDBusConnection::sessionBus().connect(kService, kPath, "org.freedesktop.DBus.Properties",
                                          "PropertiesChanged", this,
                                          SLOT(onChanged(QString, QVariantMap, QStringList)));
  }
  QStringList values;
 public slots:
  void onChanged(const QString& interface, const QVariantMap& changed, const QStringList&) {
    if (interface == kInterface && changed.contains("ActiveRule")) {
      values << changed.value("ActiveRule").toString();
    }
  }
};

bool until(ProgramRun& run, const std::function<bool()>& done,
           std::chrono::milliseconds limit = 60s) {
  return run.waitUntil(
      [&](const auto&) {
        QCoreApplication::processEvents();
        return done();
      },
      limit);
}

std::string ctlRules() {
  ChildProcess child(POLARUNE_CTL_EXE, {"rules"});
  child.wait();
  return child.out();
}

// A program of a unique name: /bin/sleep copied into a folder of the test's own.
class UniqueProgram {
 public:
  UniqueProgram() {
    dir_ = fs::temp_directory_path() / ("polarune-rules-" + std::to_string(::getpid()));
    fs::create_directories(dir_);
    name_ = "plrnsleep" + std::to_string(::getpid() % 100000);
    fs::copy_file("/bin/sleep", dir_ / name_, fs::copy_options::overwrite_existing);
  }
  ~UniqueProgram() { fs::remove_all(dir_); }
  const std::string& name() const { return name_; }
  std::unique_ptr<ChildProcess> start() const {
    return std::make_unique<ChildProcess>((dir_ / name_).string(), std::vector<std::string>{"120"});
  }

 private:
  fs::path dir_;
  std::string name_;
};

class RulesRun : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    static int argc = 1;
    static char name[] = "e2e_rules_test";
    static char* argv[] = {name, nullptr};
    app = new QCoreApplication(argc, argv);
    // A bus standing in for the system bus, for the program and dbusmock alike.
    systemBus =
        new ChildProcess("/usr/bin/dbus-daemon", {"--session", "--print-address=1", "--nofork"});
    ASSERT_TRUE(systemBus->waitForOutput([](const auto& lines) { return !lines.empty(); }, 10s));
    systemAddress = systemBus->outLines().front();
    ::setenv("DBUS_SYSTEM_BUS_ADDRESS", systemAddress.c_str(), 1);
  }
  static void TearDownTestSuite() {
    delete systemBus;
    systemBus = nullptr;
  }

  ProgramExtras extras(const std::string& rules, const std::string& settle) {
    const char* bus = std::getenv("DBUS_SESSION_BUS_ADDRESS");
    EXPECT_NE(bus, nullptr) << "run under dbus-run-session";
    ProgramExtras e;
    e.sessionBus = bus ? bus : "";
    e.settings = {
        {"rules/list", rules}, {"rules/settleSeconds", settle}, {"scripting/allowControl", "1"}};
    return e;
  }

  static inline QCoreApplication* app = nullptr;
  static inline ChildProcess* systemBus = nullptr;
  static inline std::string systemAddress;
};

bool connectedWithStatus() {
  const QVariantMap p = properties();
  return p.value("Connected").toBool() && !p.value("Mode").toString().isEmpty();
}

// A program's start switches the cooler after the settle time and its exit switches back to
// the mode chosen by hand; a mode chosen by hand while the rule holds wins until the program
// ends; ActiveRule and polarune-ctl follow.
TEST_F(RulesRun, ARunningProgramSwitchesAndAHandChoiceWins) {
  UniqueProgram program;
  const std::string rules = R"([{"name": "Game", "mode": "expert", "when": {"programs": [")" +
                            program.name() + R"("]}}])";
  ProgramRun run(kWorld, kConfig, extras(rules, "3"));
  RuleChanges changes;
  ASSERT_TRUE(until(run, connectedWithStatus)) << run.errors();
  ASSERT_EQ(call("SwitchMode", {QString("document")}).type(), QDBusMessage::ReplyMessage);
  ASSERT_TRUE(until(run, [] { return mode() == "document"; }));
  EXPECT_EQ(activeRule(), "");
  EXPECT_NE(ctlRules().find(" 1\tGame\ton\tprograms " + program.name() + "\texpert\tnot holding"),
            std::string::npos)
      << ctlRules();

  // Started: nothing before the settle time, then expert with the rule named.
  auto child = program.start();
  const auto started = std::chrono::steady_clock::now();
  ASSERT_TRUE(until(run, [] { return mode() == "expert"; })) << run.errors();
  EXPECT_GE(std::chrono::steady_clock::now() - started, 3s);
  EXPECT_EQ(activeRule(), "Game");
  EXPECT_NE(properties().value("Decision").toString().indexOf("Rule 1 (Game): Expert"), -1)
      << properties().value("Decision").toString().toStdString();
  EXPECT_NE(ctlRules().find("*1\tGame\ton\tprograms " + program.name() + "\texpert\tin force"),
            std::string::npos)
      << ctlRules();
  const std::string switchLine = "log   info  rules: rule 1 (Game) switches to expert";
  // Each line is printed before its switch, but reaches this test through a pipe, which may
  // still hold it when the new mode is already visible on the bus: wait for it, then count.
  ASSERT_TRUE(until(run, [&] { return countOf(run.lines(), switchLine) >= 1; }));
  EXPECT_EQ(countOf(run.lines(), switchLine), 1u);

  // Chosen by hand while the rule holds: the user's mode stays.
  ASSERT_EQ(call("SwitchMode", {QString("entertainment")}).type(), QDBusMessage::ReplyMessage);
  ASSERT_TRUE(until(run, [] { return mode() == "entertainment"; }));
  ASSERT_TRUE(until(run, [] { return activeRule().isEmpty(); }));
  const auto overriddenAt = std::chrono::steady_clock::now();
  ASSERT_FALSE(until(
      run, [] { return mode() != "entertainment"; }, 6s));
  EXPECT_GE(std::chrono::steady_clock::now() - overriddenAt, 6s);
  EXPECT_NE(ctlRules().find("\toverridden"), std::string::npos) << ctlRules();
  EXPECT_EQ(countOf(run.lines(), switchLine), 1u);

  // The program ends: the condition ends, the user's mode stays. It starts again: the rule
  // is back; it ends: back to the mode last chosen by hand.
  child.reset();
  ASSERT_TRUE(until(run, [&] { return ctlRules().find("\tnot holding") != std::string::npos; }));
  EXPECT_EQ(mode(), "entertainment");
  child = program.start();
  ASSERT_TRUE(until(run, [] { return mode() == "expert" && activeRule() == "Game"; }));
  child.reset();
  ASSERT_TRUE(until(run, [] { return mode() == "entertainment"; }));
  EXPECT_EQ(activeRule(), "");
  const std::string backLine = "log   info  rules: no rule holds; back to entertainment";
  ASSERT_TRUE(until(run, [&] { return countOf(run.lines(), backLine) >= 1; }));
  EXPECT_EQ(countOf(run.lines(), backLine), 1u);
  ASSERT_TRUE(until(run, [&] { return changes.values.size() >= 4; }));
  EXPECT_EQ(changes.values, (QStringList{"Game", "", "Game", ""}));
}

// A power-profile rule follows power-profiles-daemon (python3-dbusmock's template on the
// stand-in system bus): a change to the profile switches the cooler; the daemon leaving
// costs one line, and its return brings the rule back.
TEST_F(RulesRun, APowerProfileChangeSwitches) {
  auto mock = std::make_unique<ChildProcess>(
      "/usr/bin/python3", std::vector<std::string>{"-m", "dbusmock", "--system", "--template",
                                                   "power_profiles_daemon"});
  QDBusConnection system =
      QDBusConnection::connectToBus(QString::fromStdString(systemAddress), "stand-in-system");
  ASSERT_TRUE(system.isConnected());
  auto daemonUp = [&] {
    return system.interface()->isServiceRegistered("net.hadess.PowerProfiles").value();
  };
  for (int i = 0; i < 100 && !daemonUp(); ++i) ::usleep(100'000);
  ASSERT_TRUE(daemonUp()) << mock->err();
  auto setProfile = [&](const char* profile) {
    QDBusMessage m =
        QDBusMessage::createMethodCall("net.hadess.PowerProfiles", "/net/hadess/PowerProfiles",
                                       "org.freedesktop.DBus.Properties", "Set");
    m << QString("net.hadess.PowerProfiles") << QString("ActiveProfile")
      << QVariant::fromValue(QDBusVariant(QString(profile)));
    const QDBusMessage reply = system.call(m, QDBus::Block, 10'000);
    ASSERT_EQ(reply.type(), QDBusMessage::ReplyMessage) << reply.errorMessage().toStdString();
  };

  const std::string rules =
      R"([{"name": "Saver", "mode": "document", "when": {"profile": "power-saver"}},
          {"name": "Bogus", "mode": "document", "when": {"battery": 5}}])";
  ProgramRun run(kWorld, kConfig, extras(rules, "0"));
  ASSERT_TRUE(until(run, connectedWithStatus)) << run.errors();
  ASSERT_EQ(call("SwitchMode", {QString("expert")}).type(), QDBusMessage::ReplyMessage);
  ASSERT_TRUE(until(run, [] { return mode() == "expert"; }));
  const std::string skipped =
      "log   info  rules: rule 2 (Bogus) is skipped: unknown condition \"battery\"";
  ASSERT_TRUE(until(run, [&] { return countOf(run.lines(), skipped) >= 1; }));
  EXPECT_EQ(countOf(run.lines(), skipped), 1u);

  setProfile("power-saver");
  ASSERT_TRUE(until(run, [] { return mode() == "document" && activeRule() == "Saver"; }));
  setProfile("balanced");
  ASSERT_TRUE(until(run, [] { return mode() == "expert" && activeRule().isEmpty(); }));

  // The daemon leaves while its rule would hold: the rule stops holding; it comes back.
  setProfile("power-saver");
  ASSERT_TRUE(until(run, [] { return activeRule() == "Saver"; }));
  mock.reset();
  const std::string gone =
      "log   info  rules: power-profiles-daemon is not on the system bus; power-profile rules "
      "never hold until it is";
  ASSERT_TRUE(
      until(run, [&] { return countOf(run.lines(), gone) == 1 && activeRule().isEmpty(); }));
  mock = std::make_unique<ChildProcess>(
      "/usr/bin/python3",
      std::vector<std::string>{"-m", "dbusmock", "--system", "--template", "power_profiles_daemon",
                               "--parameters", R"({"ActiveProfile": "power-saver"})"});
  ASSERT_TRUE(until(run, [] { return activeRule() == "Saver"; })) << mock->err();
  EXPECT_EQ(countOf(run.lines(), gone), 1u);
}

}  // namespace
}  // namespace polarune::testing

#include "rules_run_test.moc"
