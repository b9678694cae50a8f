// The scripting interface of the whole program on the private session bus the test runs on:
// the real polarune against a simulated cooler, called through QtDBus as any script would.
// Each test starts its own program, so the one bus name is free again for the next.
#include "child_process.h"
#include "program_run.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDBusArgument>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusMetaType>
#include <QDBusVariant>
#include <QDateTime>
#include <QJsonDocument>
#include <QJsonObject>
#include <QObject>
#include <QThread>
#include <QVariantMap>

#include <sqlite3.h>

#include <cmath>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>

#include <unistd.h>

namespace polarune::testing {
namespace {

using namespace std::chrono_literals;

const QString kService = "io.github.polarune.Polarune";
const QString kPath = "/io/github/polarune/Polarune/Cooler1";
const QString kInterface = "io.github.polarune.Polarune.Cooler1";

const std::string kCooler =
    R"({"name": "Cooler-S", "id": "AA:BB:CC:DD:EE:31", "generation": 3, "mode": 4})";

std::string world(const std::string& cpu) {
  return R"({"cpuTemperature": )" + cpu + R"(, "coolers": [)" + kCooler + "]}";
}

std::string config(bool autoConnect) {
  return std::string(R"({"blueAutoConnect":)") + (autoConnect ? "true" : "false") +
         R"(,"blueAutoConnectName":"Cooler-S","langCode":"zh"})";
}

QDBusMessage call(const QString& method, const QVariantList& args = {}) {
  QDBusMessage m = QDBusMessage::createMethodCall(kService, kPath, kInterface, method);
  m.setArguments(args);
  return QDBusConnection::sessionBus().call(m, QDBus::Block, 10'000);
}

// A history read, asked again when the calls of this second are spent (the loops of the
// tests ask often).
QDBusMessage readHistory(const QString& method, const QVariantList& args) {
  QDBusMessage reply;
  for (int attempt = 0; attempt < 3; ++attempt) {
    if (attempt > 0) QThread::msleep(1100);
    reply = call(method, args);
    if (reply.errorName() != "org.freedesktop.DBus.Error.LimitsExceeded") break;
  }
  return reply;
}

QVariantMap properties() {
  QDBusMessage m =
      QDBusMessage::createMethodCall(kService, kPath, "org.freedesktop.DBus.Properties", "GetAll");
  m << kInterface;
  const QDBusMessage reply = QDBusConnection::sessionBus().call(m, QDBus::Block, 10'000);
  if (reply.type() != QDBusMessage::ReplyMessage) return {};
  return qdbus_cast<QVariantMap>(reply.arguments().value(0));
}

// Collects the interface's PropertiesChanged signals.
class ChangeLog : public QObject {
  Q_OBJECT
 public:
  ChangeLog() {
    QDBusConnection::sessionBus().connect(kService, kPath, "org.freedesktop.DBus.Properties",
                                          "PropertiesChanged", this,
                                          SLOT(onChanged(QString, QVariantMap, QStringList)));
  }
  std::vector<QVariantMap> changes;
 public slots:
  void onChanged(const QString& interface, const QVariantMap& changed, const QStringList&) {
    if (interface == kInterface) changes.push_back(changed);
  }
};

// Reads the program's output and delivers the bus's signals until `done` holds.
bool until(ProgramRun& run, const std::function<bool()>& done,
           std::chrono::milliseconds limit = 60s) {
  return run.waitUntil(
      [&](const auto&) {
        QCoreApplication::processEvents();
        return done();
      },
      limit);
}

// Lets the program run on for `time` (a few of the cooler's frames), reading its output; false
// when it ended meanwhile.
bool runFor(ProgramRun& run, std::chrono::milliseconds time) {
  const auto end = std::chrono::steady_clock::now() + time;
  return until(
      run, [&] { return std::chrono::steady_clock::now() >= end; }, time + 10s);
}

// Whether `holds` stays true at every look for `time`.
bool holdsFor(ProgramRun& run, const std::function<bool()>& holds, std::chrono::milliseconds time) {
  const auto end = std::chrono::steady_clock::now() + time;
  bool held = true;
  until(
      run,
      [&] {
        held = held && holds();
        return !held || std::chrono::steady_clock::now() >= end;
      },
      time + 10s);
  return held;
}

bool modeIs(const char* mode) { return properties().value("Mode").toString() == mode; }

struct CtlResult {
  int code = -1;
  std::string out;
  std::string err;
};

// polarune-ctl run to its end on the test's session bus.
CtlResult ctl(const std::vector<std::string>& args) {
  ChildProcess child(POLARUNE_CTL_EXE, args);
  CtlResult r;
  r.code = child.wait();
  r.out = child.out();
  r.err = child.err();
  return r;
}

class ScriptingRun : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    static int argc = 1;
    static char name[] = "e2e_scripting_test";
    static char* argv[] = {name, nullptr};
    app = new QCoreApplication(argc, argv);
  }

  ProgramExtras onBus(std::map<std::string, std::string> settings = {}) {
    const char* bus = std::getenv("DBUS_SESSION_BUS_ADDRESS");
    EXPECT_NE(bus, nullptr) << "run under dbus-run-session";
    ProgramExtras extras;
    extras.sessionBus = bus ? bus : "";
    extras.settings = std::move(settings);
    return extras;
  }

  static inline QCoreApplication* app = nullptr;
};

bool isConnectedWithStatus(const QVariantMap& p) {
  return p.value("Connected").toBool() && !std::isnan(p.value("WaterTemperature").toDouble());
}

// The properties carry the cooler's status frames; the changes arrive as PropertiesChanged
// with nothing but the interface's own properties, and a NaN only where nothing was read.
TEST_F(ScriptingRun, PropertiesFollowTheCoolersFrames) {
  ProgramRun run(world("47"), config(true), onBus());
  ChangeLog log;
  ASSERT_TRUE(until(run, [] { return isConnectedWithStatus(properties()); })) << run.errors();
  const QVariantMap p = properties();
  EXPECT_EQ(p.value("APIVersion").toUInt(), 1u);
  EXPECT_EQ(p.value("CoolerName").toString(), "Cooler-S");
  EXPECT_EQ(p.value("CpuTemperature").toDouble(), 47.0);
  EXPECT_EQ(p.value("Mode").toString(), "auto");
  for (const char* name : {"WaterTemperature", "AmbientTemperature", "LeftPlateTemperature",
                           "RightPlateTemperature"}) {
    const double t = p.value(name).toDouble();
    EXPECT_TRUE(t > 0 && t < 60) << name << " " << t;
  }
  EXPECT_GE(p.value("PumpPower").toInt(), 0);
  EXPECT_GE(p.value("FanPower").toInt(), 0);
  EXPECT_TRUE(p.value("Alerts").toStringList().isEmpty());
  const QStringList appliedStates = {"none",     "pending", "written",   "confirmed",
                                     "mismatch", "failed",  "timed-out", "not-following"};
  EXPECT_TRUE(appliedStates.contains(p.value("AppliedState").toString()))
      << p.value("AppliedState").toString().toStdString();

  // The command reports the same state, the world's CPU reading among it.
  const CtlResult status = ctl({"status", "--json"});
  ASSERT_EQ(status.code, 0) << status.err;
  const QJsonObject json = QJsonDocument::fromJson(QByteArray::fromStdString(status.out)).object();
  EXPECT_EQ(json.value("CpuTemperature").toDouble(), 47.0) << status.out;
  EXPECT_EQ(json.value("CoolerName").toString(), "Cooler-S") << status.out;
  EXPECT_EQ(json.value("Mode").toString(), "auto") << status.out;
  const CtlResult text = ctl({"status"});
  EXPECT_NE(text.out.find("CPU: 47 °C\n"), std::string::npos) << text.out;

  ASSERT_TRUE(until(run, [&] {
    return std::any_of(log.changes.begin(), log.changes.end(),
                       [](const QVariantMap& c) { return c.contains("WaterTemperature"); });
  }));
  // Only the interface's own properties are announced, and the last announced value of
  // those that hold still is the one the program reports.
  QVariantMap last;
  for (const QVariantMap& c : log.changes) {
    for (auto it = c.cbegin(); it != c.cend(); ++it) {
      EXPECT_TRUE(p.contains(it.key())) << it.key().toStdString();
      last.insert(it.key(), it.value());
    }
  }
  EXPECT_FALSE(last.contains("APIVersion"));
  EXPECT_EQ(last.value("Connected").toBool(), true);
  EXPECT_EQ(last.value("CoolerName").toString(), "Cooler-S");
  EXPECT_EQ(last.value("Mode").toString(), "auto");
  EXPECT_EQ(last.value("CpuTemperature").toDouble(), 47.0);
}

// With the switch off (the default) every method that changes the cooler is refused, bad
// input is refused whatever the switch, and the cooler stays as it was.
TEST_F(ScriptingRun, RefusesChangesWhenOffAndBadInputAlways) {
  ProgramRun run(world("[40, 41, 42, 43]"), config(true), onBus());
  ASSERT_TRUE(until(run, [] { return isConnectedWithStatus(properties()); })) << run.errors();

  const qint64 tomorrow = QDateTime::currentMSecsSinceEpoch() + 86'400'000;
  const std::string missingDir = "/nonexistent-polarune-dir/out.csv";
  struct Case {
    const char* what;
    QString method;
    QVariantList args;
    QString error;
  };
  const std::vector<Case> cases = {
      {"switch", "SwitchMode", {QString("expert")}, "org.freedesktop.DBus.Error.AccessDenied"},
      {"connect", "Connect", {QString("Cooler-S")}, "org.freedesktop.DBus.Error.AccessDenied"},
      {"disconnect", "Disconnect", {}, "org.freedesktop.DBus.Error.AccessDenied"},
      {"unknown mode", "SwitchMode", {QString("turbo")}, "org.freedesktop.DBus.Error.InvalidArgs"},
      {"unknown metric",
       "GetHistory",
       {QString("humidity"), qint64(0), uint(10)},
       "org.freedesktop.DBus.Error.InvalidArgs"},
      {"negative since",
       "GetHistory",
       {QString("cpu"), qint64(-5), uint(10)},
       "org.freedesktop.DBus.Error.InvalidArgs"},
      {"future since",
       "GetHistory",
       {QString("cpu"), tomorrow, uint(10)},
       "org.freedesktop.DBus.Error.InvalidArgs"},
      {"relative path",
       "ExportCsv",
       {qint64(0), QString("out.csv")},
       "org.freedesktop.DBus.Error.InvalidArgs"},
      {"unwritable path",
       "ExportCsv",
       {qint64(0), QString::fromStdString(missingDir)},
       "org.freedesktop.DBus.Error.Failed"},
  };
  for (const Case& c : cases) {
    const QDBusMessage reply = call(c.method, c.args);
    EXPECT_EQ(reply.type(), QDBusMessage::ErrorMessage) << c.what;
    EXPECT_EQ(reply.errorName(), c.error) << c.what;
    EXPECT_FALSE(reply.errorMessage().isEmpty()) << c.what;
  }
  EXPECT_FALSE(std::filesystem::exists(missingDir));
  // The command's exit codes for the same refusals: 3 refused, 2 a name polarune does not
  // know, 4 a file it cannot write.
  const struct {
    std::vector<std::string> args;
    int code;
  } commands[] = {{{"mode", "expert"}, 3},
                  {{"disconnect"}, 3},
                  {{"mode", "turbo"}, 2},
                  {{"history", "humidity", "--since", "1h"}, 2},
                  {{"export", "--since", "1h", missingDir}, 4}};
  for (const auto& c : commands) {
    const CtlResult r = ctl(c.args);
    EXPECT_EQ(r.code, c.code) << c.args[0] << " " << r.err;
    EXPECT_FALSE(r.err.empty()) << c.args[0];
  }

  // Still connected in automatic mode after a few more frames, and no command went out for a
  // script.
  ASSERT_TRUE(runFor(run, 5s));
  const QVariantMap p = properties();
  EXPECT_TRUE(p.value("Connected").toBool());
  EXPECT_EQ(p.value("Mode").toString(), "auto");
  for (const std::string& l : run.lines()) EXPECT_EQ(l.find("scripting:"), std::string::npos) << l;
}

std::vector<std::pair<qint64, double>> historyOf(const QDBusMessage& reply) {
  std::vector<std::pair<qint64, double>> out;
  if (reply.type() != QDBusMessage::ReplyMessage) return out;
  const QDBusArgument arg = reply.arguments().value(0).value<QDBusArgument>();
  arg.beginArray();
  while (!arg.atEnd()) {
    qint64 t = 0;
    double v = 0;
    arg.beginStructure();
    arg >> t >> v;
    arg.endStructure();
    out.emplace_back(t, v);
  }
  arg.endArray();
  return out;
}

std::map<qint64, double> storedCpu(const std::filesystem::path& file) {
  std::map<qint64, double> rows;
  sqlite3* db = nullptr;
  if (sqlite3_open_v2(file.c_str(), &db, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK) {
    sqlite3_stmt* q = nullptr;
    if (sqlite3_prepare_v2(db, "SELECT t, cpu FROM samples WHERE cpu IS NOT NULL", -1, &q,
                           nullptr) == SQLITE_OK) {
      while (sqlite3_step(q) == SQLITE_ROW) {
        rows[sqlite3_column_int64(q, 0)] = sqlite3_column_double(q, 1);
      }
    }
    sqlite3_finalize(q);
  }
  sqlite3_close(db);
  return rows;
}

// GetHistory answers with the rows the store holds, oldest first, the newest `max` of them;
// ExportCsv writes them to the file named.
TEST_F(ScriptingRun, HistoryAnswersWithTheStoresRows) {
  ProgramRun run(world("[40, 41, 42, 43]"), config(false), onBus());
  std::vector<std::pair<qint64, double>> got;
  ASSERT_TRUE(until(run, [&] {
    got = historyOf(call("GetHistory", {QString("cpu"), qint64(0), uint(0)}));
    return got.size() >= 6;
  })) << run.errors();
  // `max` keeps the newest readings.
  const auto lastTwo = historyOf(readHistory("GetHistory", {QString("cpu"), qint64(0), uint(2)}));
  ASSERT_EQ(lastTwo.size(), 2u);
  EXPECT_LT(lastTwo[0].first, lastTwo[1].first);
  EXPECT_GE(lastTwo[0].first, got[got.size() - 2].first);
  const auto after = historyOf(readHistory("GetHistory", {QString("cpu"), got[2].first, uint(0)}));
  ASSERT_FALSE(after.empty());
  EXPECT_GT(after.front().first, got[2].first);

  const std::filesystem::path csv = run.stateDir() / "export.csv";
  const QDBusMessage exported =
      readHistory("ExportCsv", {qint64(got.front().first), QString::fromStdString(csv.string())});
  EXPECT_EQ(exported.type(), QDBusMessage::ReplyMessage) << exported.errorMessage().toStdString();
  EXPECT_TRUE(std::filesystem::file_size(csv) > 0);

  const CtlResult csvLines = ctl({"history", "cpu", "--since", "10m", "--csv"});
  ASSERT_EQ(csvLines.code, 0) << csvLines.err;
  EXPECT_EQ(csvLines.out.rfind("time (UTC),cpu\n", 0), 0u) << csvLines.out;
  EXPECT_GE(std::count(csvLines.out.begin(), csvLines.out.end(), '\n'), 7) << csvLines.out;

  ASSERT_EQ(run.stop(), 0) << run.errors();
  const auto stored = storedCpu(run.stateDir() / "polarune" / "history.sqlite");
  for (std::size_t i = 0; i < got.size(); ++i) {
    EXPECT_TRUE(i == 0 || got[i - 1].first < got[i].first) << i;
    ASSERT_EQ(stored.count(got[i].first), 1u) << got[i].first;
    EXPECT_EQ(stored.at(got[i].first), got[i].second) << got[i].first;
    EXPECT_TRUE(got[i].second >= 40 && got[i].second <= 43) << got[i].second;
  }
}

// With the switch on the program obeys: the simulated cooler connects, switches to the mode
// asked for and reports it in its frames, and drops the link; the properties follow. A flood
// of calls is cut short with LimitsExceeded and the program still answers.
TEST_F(ScriptingRun, ObeysWhenAllowed) {
  ProgramRun run(world("45"), config(false), onBus({{"scripting/allowControl", "1"}}));
  ChangeLog log;
  ASSERT_TRUE(until(run, [] { return properties().contains("Connected"); })) << run.errors();
  EXPECT_FALSE(properties().value("Connected").toBool());
  ChildProcess watch(POLARUNE_CTL_EXE, {"watch"});
  // The watch starts with the whole state; from then on it sees every change.
  ASSERT_TRUE(until(run, [&] {
    watch.waitForLine("\x01", 100ms);  // reads what arrived; no such line is printed
    return watch.out().find("APIVersion=1") != std::string::npos;
  })) << watch.err();

  // A connect to a cooler no scan has found yet is refused (and starts a scan), one asked
  // for while the radio still starts is lost, as from the screens: ask again every few
  // seconds. Refusals are the documented one.
  auto lastAsk = std::chrono::steady_clock::now() - 1h;
  ASSERT_TRUE(until(run, [&] {
    if (std::chrono::steady_clock::now() - lastAsk > 5s) {
      lastAsk = std::chrono::steady_clock::now();
      const QDBusMessage r = call("Connect", {QString("Cooler-S")});
      if (r.type() == QDBusMessage::ErrorMessage) {
        EXPECT_EQ(r.errorName(), "org.freedesktop.DBus.Error.Failed");
        EXPECT_TRUE(r.errorMessage().contains("Cooler-S")) << r.errorMessage().toStdString();
      }
    }
    return isConnectedWithStatus(properties());
  }));
  EXPECT_EQ(properties().value("CoolerName").toString(), "Cooler-S");

  EXPECT_EQ(call("SwitchMode", {QString("expert")}).type(), QDBusMessage::ReplyMessage);
  ASSERT_TRUE(until(run, [] { return properties().value("Mode").toString() == "expert"; }));
  EXPECT_TRUE(until(run, [&] {
    return std::any_of(log.changes.begin(), log.changes.end(),
                       [](const QVariantMap& c) { return c.value("Mode").toString() == "expert"; });
  }));

  const CtlResult document = ctl({"mode", "document"});
  EXPECT_EQ(document.code, 0) << document.err;
  ASSERT_TRUE(until(run, [] { return properties().value("Mode").toString() == "document"; }));

  int limited = 0;
  for (int i = 0; i < 40; ++i) {
    const QDBusMessage r = call("SwitchMode", {QString("expert")});
    if (r.errorName() == "org.freedesktop.DBus.Error.LimitsExceeded") ++limited;
  }
  EXPECT_GT(limited, 0);
  EXPECT_TRUE(properties().value("Connected").toBool());

  QCoreApplication::processEvents();
  log.changes.clear();
  // The budget of the flood's second is spent; the next second has a new one.
  ASSERT_TRUE(until(run, [] { return call("Disconnect").type() == QDBusMessage::ReplyMessage; }));
  ASSERT_TRUE(until(run, [] { return !properties().value("Connected").toBool(); }));
  const QVariantMap p = properties();
  EXPECT_TRUE(std::isnan(p.value("WaterTemperature").toDouble()));
  EXPECT_EQ(p.value("Mode").toString(), "");
  ASSERT_TRUE(until(run, [&] {
    return std::any_of(log.changes.begin(), log.changes.end(), [](const QVariantMap& c) {
      return c.contains("Connected") && !c.value("Connected").toBool();
    });
  }));

  // The watch printed the same story line by line and ends cleanly when interrupted.
  watch.signal(SIGINT);
  EXPECT_EQ(watch.wait(), 0) << watch.err();
  const std::string& w = watch.out();
  const auto at = [&](const std::string& text) { return w.find(text); };
  ASSERT_NE(at("Connected=yes CoolerName=Cooler-S"), std::string::npos) << w;
  ASSERT_NE(at("Mode=expert"), std::string::npos) << w;
  ASSERT_NE(at("Connected=no"), std::string::npos) << w;
  EXPECT_LT(at("Connected=yes"), at("Mode=expert"));
  EXPECT_LT(at("Mode=expert"), w.rfind("Connected=no"));
}

// A switch to automatic mode hands the cooler to the automatic control at once, as the
// temperature settings' "apply" does: the cooler is commanded and reports automatic mode well
// before a sample window could fill, and its next frames do not take the choice back.
TEST_F(ScriptingRun, SwitchToAutomaticTakesEffectAtOnce) {
  ProgramRun run(world("45"), config(true), onBus({{"scripting/allowControl", "1"}}));
  ASSERT_TRUE(until(run, [] { return isConnectedWithStatus(properties()); })) << run.errors();
  const CtlResult entertainment = ctl({"mode", "entertainment"});
  ASSERT_EQ(entertainment.code, 0) << entertainment.err;
  // The cooler reports it, frame after frame.
  ASSERT_TRUE(until(
      run, [] { return modeIs("entertainment"); }, 30s));
  ASSERT_TRUE(holdsFor(
      run, [] { return modeIs("entertainment"); }, 3s));

  const CtlResult automatic = ctl({"mode", "auto"});
  ASSERT_EQ(automatic.code, 0) << automatic.err;
  // Less than one sample window (7.5 s) after the switch the cooler reports automatic mode,
  // and its frames keep reporting it.
  EXPECT_TRUE(until(
      run, [] { return modeIs("auto"); }, 5s));
  EXPECT_TRUE(holdsFor(
      run, [] { return modeIs("auto"); }, 4s))
      << properties().value("Mode").toString().toStdString();
}

// A mode chosen by hand is what the applied state follows from then on: the automatic
// control's record ends, the cooler confirms the chosen mode, and nothing reports it as not
// following (the grace time is short here, so a false verdict would come quickly).
TEST_F(ScriptingRun, HandChosenModeIsWhatTheAppliedStateFollows) {
  ProgramRun run(world("45"), config(true),
                 onBus({{"scripting/allowControl", "1"}, {"applied/graceSeconds", "2"}}));
  ASSERT_TRUE(until(
      run, [] { return properties().value("AppliedState").toString() == "confirmed"; }, 90s))
      << "the automatic command was never confirmed: "
      << properties().value("AppliedState").toString().toStdString();
  const CtlResult expert = ctl({"mode", "expert"});
  ASSERT_EQ(expert.code, 0) << expert.err;
  ASSERT_TRUE(until(
      run, [] { return properties().value("Mode").toString() == "expert"; }, 30s));
  // Watched for three times the grace time.
  std::set<QString> seen;
  const auto end = std::chrono::steady_clock::now() + 6s;
  until(run, [&] {
    seen.insert(properties().value("AppliedState").toString());
    return std::chrono::steady_clock::now() > end;
  });
  for (const char* wrong : {"mismatch", "not-following", "timed-out", "failed"}) {
    EXPECT_EQ(seen.count(wrong), 0u) << wrong;
  }
  EXPECT_EQ(properties().value("AppliedState").toString(), "confirmed");
  EXPECT_EQ(properties().value("Mode").toString(), "expert");
}

// With no cooler connected a switch or a connect to a cooler that is not in range is refused
// with a reason, and nothing is sent. The command registers its D-Bus types before its first
// call, so no run warns about an invalid type.
TEST_F(ScriptingRun, NothingIsSentWithoutACooler) {
  ProgramRun run(world("45"), config(false), onBus({{"scripting/allowControl", "1"}}));
  ASSERT_TRUE(until(run, [] { return properties().contains("Connected"); })) << run.errors();
  ASSERT_FALSE(properties().value("Connected").toBool());

  const struct {
    std::vector<std::string> args;
    const char* says;
  } refused[] = {{{"mode", "expert"}, "no cooler is connected"},
                 {{"mode", "auto"}, "no cooler is connected"},
                 {{"connect", "Cooler-Nowhere"}, "Cooler-Nowhere"}};
  for (const auto& c : refused) {
    const CtlResult r = ctl(c.args);
    EXPECT_EQ(r.code, 4) << c.args[0] << " " << c.args[1] << " " << r.err;
    EXPECT_NE(r.err.find(c.says), std::string::npos) << r.err;
  }
  const QDBusMessage reply = call("SwitchMode", {QString("document")});
  EXPECT_EQ(reply.errorName(), "org.freedesktop.DBus.Error.Failed");

  for (int i = 0; i < 8; ++i) {
    for (const std::vector<std::string>& args :
         {std::vector<std::string>{"disconnect"},
          std::vector<std::string>{"history", "bogus", "--since", "1h"}}) {
      const CtlResult r = ctl(args);
      EXPECT_EQ(r.err.find("invalid type"), std::string::npos) << args[0] << ": " << r.err;
    }
  }
  for (const std::string& l : run.lines()) {
    EXPECT_EQ(l.rfind("log   info  cmd ", 0), std::string::npos) << l;
  }
}

// The whole setup through polarune-ctl: exported from one profile, refused by a program whose
// scripts may not control, imported by one that allows it (the changes printed); a file with a
// mistake is refused with the field it names.
TEST_F(ScriptingRun, SettingsTravelThroughCtl) {
  const std::filesystem::path folder =
      std::filesystem::temp_directory_path() / ("polarune-setup-" + std::to_string(::getpid()));
  std::filesystem::create_directories(folder);
  const std::string file = (folder / "setup.json").string();
  {
    ProgramRun a(world("45"), R"({"schemeIndex":2,"powerCtl":[1,2,3,4,5,6,7,8,9,10]})",
                 onBus({{"alerts/cpu-hot/enabled", "true"}, {"appearance/mode", "dark"}}));
    ASSERT_TRUE(until(a, [] { return properties().contains("Connected"); })) << a.errors();
    const CtlResult r = ctl({"export-settings", file});
    EXPECT_EQ(r.code, 0) << r.err;
  }
  {
    ProgramRun b(world("45"), config(false), onBus());
    ASSERT_TRUE(until(b, [] { return properties().contains("Connected"); })) << b.errors();
    const CtlResult r = ctl({"import-settings", file});
    EXPECT_EQ(r.code, 3) << r.err;
  }
  ProgramRun c(world("45"), config(false), onBus({{"scripting/allowControl", "1"}}));
  ASSERT_TRUE(until(c, [] { return properties().contains("Connected"); })) << c.errors();
  const CtlResult r = ctl({"import-settings", file});
  EXPECT_EQ(r.code, 0) << r.err;
  for (const char* change :
       {"settings.schemeIndex: 0 -> 2", "preferences.alerts/cpu-hot/enabled: - -> true",
        "preferences.appearance/mode: - -> \"dark\""}) {
    EXPECT_NE(r.out.find(change), std::string::npos) << change << "\n" << r.out;
  }
  EXPECT_TRUE(c.waitUntil(
      [](const std::vector<std::string>& lines) {
        return std::any_of(lines.begin(), lines.end(), [](const std::string& l) {
          return l.rfind("log   info  settings: imported ", 0) == 0;
        });
      },
      10s));

  std::ofstream(folder / "bad.json") << R"({"format": "polarune-settings", "version": 1,
    "revision": 0, "preferences": {"history/enabled": "yes"}})";
  const CtlResult bad = ctl({"import-settings", (folder / "bad.json").string()});
  EXPECT_EQ(bad.code, 2);
  EXPECT_NE(bad.err.find("preferences.history/enabled"), std::string::npos) << bad.err;
  std::filesystem::remove_all(folder);
}

// Without polarune on the bus every command that needs it ends with 1 and says how to start
// it; a line the command does not understand ends with 2 before anything is asked.
TEST_F(ScriptingRun, CommandExitCodesWithoutPolarune) {
  const struct {
    std::vector<std::string> args;
    int code;
    const char* says;
  } cases[] = {{{"status"}, 1, "polarune is not running"},
               {{"mode", "expert"}, 1, "polarune --background"},
               {{"watch"}, 1, "polarune is not running"},
               {{"frobnicate"}, 2, "unknown command"},
               {{"history", "cpu"}, 2, "--since"},
               {{"export", "--since", "soon", "x.csv"}, 2, "not a duration"},
               {{}, 2, "no command"}};
  for (const auto& c : cases) {
    const CtlResult r = ctl(c.args);
    const std::string line = c.args.empty() ? "(none)" : c.args[0];
    EXPECT_EQ(r.code, c.code) << line << " " << r.err;
    EXPECT_NE(r.err.find(c.says), std::string::npos) << line << " " << r.err;
  }
  const CtlResult help = ctl({"history", "--help"});
  EXPECT_EQ(help.code, 0);
  EXPECT_EQ(help.out.rfind("Usage: polarune-ctl history METRIC", 0), 0u) << help.out;
}

}  // namespace
}  // namespace polarune::testing

#include "scripting_run_test.moc"
