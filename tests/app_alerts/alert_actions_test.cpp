// What an alert sets off besides its notification, in the running monitor: the rule's own
// command, started as a real child process (a small script that records its arguments and
// environment), and the event sound through a stand-in player. The alert itself must go on
// whatever the command or the sound does.
#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>

#include <cerrno>
#include <csignal>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "alerts/alert_actions.h"
#include "alerts/alert_monitor.h"
#include "common/global.h"
#include "common/storage_manager.h"
#include "control/control_signals.h"
#include "diagnostic_lines.h"
#include "qt_app.h"
#include "sandbox.h"

namespace polarune::app {
namespace {

using namespace std::chrono_literals;

// Writes its pid, then each argument on a line of its own in brackets, then the alert's
// environment, to the file named by its first argument; then runs what $ACTION says.
const char* const kRecorder = R"(#!/bin/sh
out="$1"; shift
echo "pid=$$" > "$out.tmp"
for a in "$@"; do printf 'arg=[%s]\n' "$a" >> "$out.tmp"; done
env | grep '^POLARUNE_ALERT_' | sort >> "$out.tmp"
mv "$out.tmp" "$out"
case "$1" in
  sleep) exec sleep 30 ;;
  stubborn) trap '' TERM; while :; do sleep 1; done ;;
  nap) sleep 1 ;;
  fail) echo "disk full" >&2; exit 3 ;;
  flood) head -c 1000000 /dev/zero | tr '\0' x ;;
esac
exit 0
)";

class AlertActions : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(sandbox.ready());
    Global::instance().reset();
    script = dir.filePath("record.sh").toStdString();
    {
      std::ofstream f(script);
      f << kRecorder;
    }
    QFile::setPermissions(QString::fromStdString(script),
                          QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
  }
  void TearDown() override { AlertMonitor::instance().stop(); }

  void start(AlertMonitorOptions options = {}) {
    options.logPath = dir.filePath("alert-log.jsonl").toStdString();
    options.notify = false;
    AlertMonitor::instance().start(StorageManager::sharedPreferences(), options);
    AlertSettings s;
    s.of(AlertRule::CpuHot).enabled = true;
    s.warmUpSeconds = 0;
    AlertMonitor::instance().setSettings(s);
  }
  void commands(AlertCommand raise, AlertCommand recovery = {}) {
    AlertCommands c;
    c.of(AlertRule::CpuHot) = {std::move(raise), std::move(recovery)};
    AlertMonitor::instance().setCommands(c);
  }
  static void cpu(double celsius) { ControlSignals::instance().tick.publish(LoopTick{celsius}); }

  std::string out(const char* name) const { return dir.filePath(name).toStdString(); }
  static std::string read(const std::string& path) {
    std::ifstream f(path);
    std::stringstream s;
    s << f.rdbuf();
    return s.str();
  }
  static std::vector<AlertLogEntry> actions() {
    std::vector<AlertLogEntry> found;
    for (const AlertLogEntry& e : AlertMonitor::instance().log()->entries()) {
      if (!e.action.empty()) found.push_back(e);
    }
    return found;
  }
  static bool waitForActions(std::size_t n, std::chrono::milliseconds limit = 15s) {
    const auto end = std::chrono::steady_clock::now() + limit;
    while (actions().size() < n && std::chrono::steady_clock::now() < end) {
      QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    }
    return actions().size() >= n;
  }
  // The recorded pid no longer names a process, not even a zombie.
  static bool gone(const std::string& record) {
    const auto at = record.find("pid=");
    if (at == std::string::npos) return false;
    const pid_t pid = std::stoi(record.substr(at + 4));
    return ::kill(pid, 0) == -1 && errno == ESRCH;
  }

  test::Sandbox sandbox;
  QTemporaryDir dir;
  std::string script;
};

// A raise and a recovery each run their own command once, with the alert in the environment
// and its output in the log; the child is reaped.
TEST_F(AlertActions, RaiseAndRecoveryRunTheirCommandsWithTheAlertInTheEnvironment) {
  start();
  commands({script, out("raise.txt"), "up"}, {script, out("recovery.txt"), "down"});
  cpu(96);
  ASSERT_TRUE(waitForActions(1));
  cpu(97);  // still active: nothing runs again
  cpu(70);
  ASSERT_TRUE(waitForActions(2));
  QCoreApplication::processEvents();
  EXPECT_EQ(actions().size(), 2u);

  const std::string raise = read(out("raise.txt"));
  EXPECT_NE(raise.find("arg=[up]\n"), std::string::npos) << raise;
  EXPECT_NE(raise.find("POLARUNE_ALERT_ID=cpu-hot\n"), std::string::npos) << raise;
  EXPECT_NE(raise.find("POLARUNE_ALERT_STATE=raised\n"), std::string::npos) << raise;
  EXPECT_NE(raise.find("POLARUNE_ALERT_VALUE=96\n"), std::string::npos) << raise;
  EXPECT_NE(raise.find("POLARUNE_ALERT_THRESHOLD=90\n"), std::string::npos) << raise;
  EXPECT_NE(raise.find("POLARUNE_ALERT_TIME=20"), std::string::npos) << raise;
  const std::string recovery = read(out("recovery.txt"));
  EXPECT_NE(recovery.find("arg=[down]\n"), std::string::npos) << recovery;
  EXPECT_NE(recovery.find("POLARUNE_ALERT_STATE=recovered\n"), std::string::npos) << recovery;
  EXPECT_TRUE(gone(raise));
  EXPECT_TRUE(gone(recovery));

  const auto logged = actions();
  EXPECT_EQ(logged[0].action, "command-done");
  EXPECT_TRUE(logged[0].raised);
  EXPECT_EQ(logged[1].action, "command-done");
  EXPECT_FALSE(logged[1].raised);
  // The log file reads back with the action entries as written.
  AlertLog reread(AlertMonitor::instance().log()->path());
  EXPECT_EQ(std::vector<AlertLogEntry>(reread.entries().begin(), reread.entries().end()),
            std::vector<AlertLogEntry>(AlertMonitor::instance().log()->entries().begin(),
                                       AlertMonitor::instance().log()->entries().end()));
}

// Every argument reaches the program as it was stored: nothing is split, expanded or run.
TEST_F(AlertActions, ArgumentsReachTheProgramVerbatim) {
  start();
  const std::string canary = out("canary");
  const std::vector<std::string> args = {"two words",
                                         "\"double\" and 'single' quotes",
                                         "a; touch " + canary,
                                         "$(touch " + canary + ")",
                                         "`touch " + canary + "`",
                                         "$HOME *  | > " + canary,
                                         "back\\slash",
                                         "",
                                         "  padded  "};
  AlertCommand command{script, out("args.txt")};
  command.insert(command.end(), args.begin(), args.end());
  commands(command);
  cpu(96);
  ASSERT_TRUE(waitForActions(1));
  EXPECT_EQ(actions()[0].action, "command-done") << actions()[0].detail;
  std::string expected;
  for (const std::string& a : args) expected += "arg=[" + a + "]\n";
  const std::string recorded = read(out("args.txt"));
  EXPECT_NE(recorded.find(expected), std::string::npos) << recorded;
  EXPECT_FALSE(QFile::exists(QString::fromStdString(canary)));
}

// A command still running at its time limit is ended, also one that ignores SIGTERM, and is
// reaped; the alert stays raised.
TEST_F(AlertActions, ACommandPastItsTimeLimitIsEndedAndReaped) {
  AlertMonitorOptions options;
  options.commandLimits.timeLimit = 300ms;
  options.commandLimits.killAfter = 300ms;
  start(options);
  for (const char* how : {"sleep", "stubborn"}) {
    SCOPED_TRACE(how);
    const std::string record = out((std::string(how) + ".txt").c_str());
    commands({script, record, how});
    const std::size_t before = actions().size();
    cpu(96);
    ASSERT_TRUE(waitForActions(before + 1));
    EXPECT_EQ(actions().back().action, "command-timed-out");
    EXPECT_TRUE(AlertMonitor::instance().rules().active(AlertRule::CpuHot));
    EXPECT_TRUE(gone(read(record)));
    cpu(70);
  }
}

// While a rule's command runs, another of the same rule is skipped (one line in the log);
// another rule's command is not held up by it.
TEST_F(AlertActions, OneCommandAtATimePerRule) {
  start();
  commands({script, out("slow.txt"), "nap"}, {script, out("recovery.txt")});
  cpu(96);
  cpu(70);  // the recovery comes while the raise's command still naps
  ASSERT_TRUE(waitForActions(2));
  const auto logged = actions();
  EXPECT_EQ(logged[0].action, "command-skipped");
  EXPECT_FALSE(logged[0].raised);
  EXPECT_EQ(logged[1].action, "command-done");
  EXPECT_TRUE(logged[1].raised);
  EXPECT_FALSE(QFile::exists(QString::fromStdString(out("recovery.txt"))));
  // Once it ended, the rule runs again.
  cpu(96);
  ASSERT_TRUE(waitForActions(3));
  EXPECT_EQ(actions().back().action, "command-done");
}

// Programs that cannot run and commands that fail or flood: one log entry each, the alert
// raised as before.
TEST_F(AlertActions, FaultsOfTheCommandAreOneLogEntryEachAndTheAlertGoesOn) {
  start();
  const std::string plain = out("plain.txt");
  std::ofstream(plain) << "not a program\n";
  struct Case {
    const char* name;
    AlertCommand command;
    const char* action;
    const char* detail;
  };
  const Case cases[] = {
      {"missing", {"/nonexistent/polarune-test-program"}, "command-not-started", "no such file"},
      {"not executable", {plain}, "command-not-started", "not executable"},
      {"a folder", {dir.path().toStdString()}, "command-not-started", "not a file"},
      {"non-zero exit", {script, out("fail.txt"), "fail"}, "command-failed", "disk full"},
      {"flood", {script, out("flood.txt"), "flood"}, "command-done", "xxxx"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    commands(c.command);
    const std::size_t before = actions().size();
    ::testing::internal::CaptureStdout();
    cpu(96);
    ASSERT_TRUE(waitForActions(before + 1));
    const std::string printed = ::testing::internal::GetCapturedStdout();
    EXPECT_TRUE(AlertMonitor::instance().rules().active(AlertRule::CpuHot));
    const auto logged = actions();
    ASSERT_EQ(logged.size(), before + 1);
    const AlertLogEntry& e = logged.back();
    EXPECT_EQ(e.action, c.action);
    EXPECT_NE(e.detail.find(c.detail), std::string::npos) << e.detail;
    EXPECT_LE(e.detail.size(), 4096u);
    EXPECT_NE(printed.find("alert cpu-hot command " + c.command.front() + ": " + c.action),
              std::string::npos)
        << printed;
    if (std::string(c.name) == "non-zero exit") {
      EXPECT_EQ(e.value, 3);
    }
    EXPECT_EQ(e.outputCut, std::string(c.name) == "flood");
    cpu(70);
  }
}

// The sound plays through the player once per raise and once per recovery, with the theme's
// event ids; a rule without the sound stays silent, and a player that cannot play costs one
// line while the alert goes on.
TEST_F(AlertActions, SoundPlaysOncePerRaiseAndRecoveryThroughThePlayer) {
  std::vector<std::string> played;
  bool works = true;
  AlertMonitorOptions options;
  options.soundPlayer = [&](const std::string& id, std::string* error) {
    played.push_back(id);
    if (!works) *error = "no sound server";
    return works;
  };
  start(options);
  AlertSettings s = AlertMonitor::instance().settings();
  s.of(AlertRule::CpuHot).sound = true;
  AlertMonitor::instance().setSettings(s);
  cpu(96);
  cpu(98);
  cpu(99);
  EXPECT_EQ(played, std::vector<std::string>{kRaisedSoundEvent});
  cpu(70);
  EXPECT_EQ(played, (std::vector<std::string>{"dialog-warning", "dialog-information"}));

  works = false;
  ::testing::internal::CaptureStdout();
  cpu(96);
  cpu(70);
  cpu(96);
  const std::string printed = ::testing::internal::GetCapturedStdout();
  EXPECT_EQ(played.size(), 5u);
  EXPECT_TRUE(AlertMonitor::instance().rules().active(AlertRule::CpuHot));
  std::string soundLines;
  std::istringstream lines(printed);
  for (std::string line; std::getline(lines, line);) {
    if (line.find("sound") != std::string::npos) soundLines += line + "\n";
  }
  EXPECT_TRUE(test::isOneLineSaying(soundLines, {"no alert sound", "no sound server"}));

  s.of(AlertRule::CpuHot).sound = false;
  AlertMonitor::instance().setSettings(s);
  cpu(70);
  cpu(96);
  EXPECT_EQ(played.size(), 5u);
}

// Commands are kept in one group of the local preference store, as JSON lists; a value that
// is not one (or whose program is not a full path) is no command, said in one line.
TEST_F(AlertActions, CommandsAreStoredApartAndBadStoredValuesAreNoCommand) {
  start();
  commands({script, "a b", "$(x)"});
  PreferenceStore& store = *StorageManager::sharedPreferences();
  EXPECT_EQ(store.getString("alertCommands/cpu-hot/raise"),
            "[\"" + script + "\",\"a b\",\"$(x)\"]");
  EXPECT_EQ(store.getString("alertCommands/cpu-hot/recovery"), "");
  EXPECT_TRUE(isAlertCommandKey("alertCommands/cpu-hot/raise"));
  EXPECT_FALSE(isAlertCommandKey("alerts/cpu-hot/enabled"));
  EXPECT_EQ(AlertCommands::load(store), AlertMonitor::instance().commands());

  for (const char* bad : {"rm -rf /", "[\"relative/prog\"]", "[]", "[\"/bin/true\", 3]", "{}"}) {
    SCOPED_TRACE(bad);
    store.setString("alertCommands/water-hot/recovery", bad);
    ::testing::internal::CaptureStdout();
    const AlertCommands loaded = AlertCommands::load(store);
    EXPECT_TRUE(test::isOneLineSaying(::testing::internal::GetCapturedStdout(),
                                      {"alertCommands/water-hot/recovery"}));
    EXPECT_TRUE(loaded.of(AlertRule::WaterHot).recovery.empty());
  }
}

}  // namespace
}  // namespace polarune::app
