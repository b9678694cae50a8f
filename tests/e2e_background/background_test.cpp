// The whole program as a desktop user leaves it running: polarune on the xcb platform under
// Xvfb, on a private session bus (the test runs inside dbus-run-session) with a dbusmock
// StatusNotifierWatcher standing in for the panel, against a simulated cooler. The tray menu
// is driven through com.canonical.dbusmenu; the window is seen on the X server.
#include "background_run.h"
#include "x_windows.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <csignal>
#include <thread>

namespace polarune::testing {
namespace {

using namespace std::chrono_literals;
using ::testing::HasSubstr;
using Prefs = std::map<std::string, std::string>;

const std::string kTrayShown = "log   info  tray icon shown";
const std::string kConnected = "log   info  cmd 830000";  // the start-up queries of a new link
const std::string kAutoCommand = "log   info  cmd 84";

// The line of the tray menu with `label`: "id label enabled toggle", or "".
std::string menuEntry(const std::string& item, const std::string& label) {
  const std::string menu = trayBus({"menu", item});
  std::size_t start = 0;
  for (std::size_t end; (end = menu.find('\n', start)) != std::string::npos; start = end + 1) {
    const std::string line = menu.substr(start, end - start);
    if (line.find("\t" + label + "\t") != std::string::npos) return line;
  }
  return {};
}

bool waitFor(const std::function<bool()>& done, std::chrono::milliseconds limit) {
  const auto end = std::chrono::steady_clock::now() + limit;
  while (!done()) {
    if (std::chrono::steady_clock::now() >= end) return false;
    std::this_thread::sleep_for(100ms);
  }
  return true;
}

std::size_t positionOf(const std::vector<std::string>& lines, const std::string& prefix) {
  for (std::size_t i = 0; i < lines.size(); ++i) {
    if (lines[i].rfind(prefix, 0) == 0) return i;
  }
  return lines.size();
}

TEST(BackgroundTest, BackgroundStartRegistersAnItemShowsNoWindowAndKeepsControlling) {
  TrayWatcher watcher;
  Profile profile;
  BackgroundRun run(profile, {"--background"});
  ASSERT_TRUE(run.waitForLine(kTrayShown)) << run.process().err();
  const std::string item = watcher.waitForItem();
  ASSERT_FALSE(item.empty());
  // Control without a window: connected, and the automatic commands keep coming.
  ASSERT_TRUE(
      run.waitUntil([&](const auto&) { return run.countStartingWith(kAutoCommand) >= 2; }, 60s))
      << run.process().err();
  EXPECT_FALSE(anyViewable(run.pid()));

  // The menu: the modes are there and usable while connected.
  EXPECT_THAT(menuEntry(item, "显示窗口"), HasSubstr("\t1\t"));
  EXPECT_THAT(menuEntry(item, "娱乐模式"), HasSubstr("\t1\t"));
  EXPECT_THAT(menuEntry(item, "断开 Cooler-B"), HasSubstr("\t1\t"));
  EXPECT_THAT(trayBus({"tooltip", item}), HasSubstr("Cooler-B"));

  trayBus({"click", item, "显示窗口"});
  EXPECT_TRUE(waitFor([&] { return anyViewable(run.pid()); }, 10s));
  trayBus({"click", item, "退出程序"});
  EXPECT_EQ(run.process().wait(), 0) << run.process().err();
}

// With no tray host a start in the background must not leave an invisible process: after the
// wait the window comes up minimized, and one line says why.
TEST(BackgroundTest, WithoutATrayHostABackgroundStartShowsTheWindowMinimized) {
  Profile profile(Prefs{{"background/keepRunning", "true"}});
  BackgroundRun run(profile, {"--background"});
  ASSERT_TRUE(run.waitUntil(
      [](const auto& l) {
        return positionOf(l, "log   info  no tray icon (no org.kde.StatusNotifierWatcher") <
               l.size();
      },
      30s))
      << run.process().err();
  EXPECT_TRUE(waitFor([&] { return anyViewable(run.pid()); }, 5s));
  run.process().signal(SIGTERM);
  EXPECT_EQ(run.process().wait(), 0);
}

TEST(BackgroundTest, SecondStartShowsTheFirstAndEndsWithZero) {
  TrayWatcher watcher;
  Profile profile;
  auto first = std::make_unique<BackgroundRun>(profile, std::vector<std::string>{"--background"});
  ASSERT_TRUE(first->waitForLine(kTrayShown)) << first->process().err();
  ASSERT_FALSE(anyViewable(first->pid()));

  BackgroundRun second(profile);
  EXPECT_EQ(second.process().wait(), 0);
  EXPECT_THAT(second.process().err(), HasSubstr("already running"));
  EXPECT_TRUE(waitFor([&] { return anyViewable(first->pid()); }, 10s));

  // Another settings folder runs side by side.
  Profile other;
  BackgroundRun beside(other);
  EXPECT_TRUE(beside.waitForLine(kConnected, 30s)) << beside.process().err();

  // A crash leaves the lock file behind; it does not block the next start.
  first->process().signal(SIGKILL);
  first->process().wait();
  first.reset();
  BackgroundRun after(profile);
  EXPECT_TRUE(after.waitForLine(kConnected, 30s)) << after.process().err();
  EXPECT_THAT(after.process().err(), ::testing::Not(HasSubstr("already running")));
}

TEST(BackgroundTest, ExitModeIsWrittenBeforeTeardownOnSigterm) {
  struct Case {
    std::string exitMode;  // "" leaves the cooler as it is
    std::string command;   // the mode switch expected before the end
  };
  for (const Case& c : {Case{"1", "log   info  cmd 82000201"}, Case{"", ""}}) {
    SCOPED_TRACE("exit mode [" + c.exitMode + "]");
    Profile profile(Prefs{{"background/exitMode", c.exitMode}});
    BackgroundRun run(profile);
    ASSERT_TRUE(run.waitForLine(kConnected, 30s)) << run.process().err();
    run.process().signal(SIGTERM);
    EXPECT_EQ(run.process().wait(), 0);
    const auto lines = run.lines();
    const std::size_t done = positionOf(lines, "log   info  exit mode ");
    if (c.exitMode.empty()) {
      EXPECT_EQ(done, lines.size());
      continue;
    }
    ASSERT_LT(done, lines.size());
    // The bridge answered the write, so the plug-in had it before its teardown.
    EXPECT_EQ(lines[done], "log   info  exit mode 1 for Cooler-B: written");
    EXPECT_LT(positionOf(lines, c.command), done);
  }
}

}  // namespace
}  // namespace polarune::testing
