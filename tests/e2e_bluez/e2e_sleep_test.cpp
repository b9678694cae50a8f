// The whole program through a night over BlueZ: polarune talks to fake-bluez and to
// python3-dbusmock's logind on one private system bus. Before sleep the cooler gets the exit
// mode and the delay lock goes; the adapter is powered off and on (the link drops, as in a
// real night); after wake the lock is back, the cooler reconnected and under automatic
// control again. Read from polarune's standard output and from what the cooler received.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <sdbus-c++/sdbus-c++.h>

#include <filesystem>
#include <fstream>
#include <thread>

#include <unistd.h>

#include "child_process.h"
#include "fake_bluez.h"
#include "private_bus.h"
#include "program_over_bluez.h"

namespace polarune::testing {
namespace {

using namespace std::chrono_literals;

const std::string kCooler = "AA:BB:CC:DD:EE:01";

class Logind {
 public:
  explicit Logind(const PrivateBus& bus)
      : process_({"/usr/bin/python3", "-m", "dbusmock", "--system", "--template", "logind"},
                 {"DBUS_SYSTEM_BUS_ADDRESS=" + bus.address()}),
        connection_(sdbus::createSessionBusConnectionWithAddress(bus.address())) {
    auto daemon = sdbus::createProxy(*connection_, "org.freedesktop.DBus", "/org/freedesktop/DBus");
    const auto end = std::chrono::steady_clock::now() + 20s;
    bool owned = false;
    while (!owned && std::chrono::steady_clock::now() < end) {
      daemon->callMethod("NameHasOwner")
          .onInterface("org.freedesktop.DBus")
          .withArguments(std::string("org.freedesktop.login1"))
          .storeResultsTo(owned);
      if (!owned) std::this_thread::sleep_for(50ms);
    }
    ready_ = owned;
    login_ = sdbus::createProxy(*connection_, "org.freedesktop.login1", "/org/freedesktop/login1");
  }
  bool ready() const { return ready_; }

  int polaruneLocks() {
    std::vector<sdbus::Struct<std::string, std::string, std::string, std::string, std::uint32_t,
                              std::uint32_t>>
        locks;
    login_->callMethod("ListInhibitors")
        .onInterface("org.freedesktop.login1.Manager")
        .storeResultsTo(locks);
    int n = 0;
    for (const auto& l : locks) n += std::get<1>(l) == "polarune" ? 1 : 0;
    return n;
  }

  void prepareForSleep(bool start) {
    login_->callMethod("EmitSignal")
        .onInterface("org.freedesktop.DBus.Mock")
        .withArguments(std::string("org.freedesktop.login1.Manager"),
                       std::string("PrepareForSleep"), std::string("b"),
                       std::vector<sdbus::Variant>{sdbus::Variant(start)});
  }

 private:
  ChildProcess process_;
  std::unique_ptr<sdbus::IConnection> connection_;
  std::unique_ptr<sdbus::IProxy> login_;
  bool ready_ = false;
};

bool contains(const std::vector<std::string>& lines, const std::string& text) {
  return std::any_of(lines.begin(), lines.end(),
                     [&](const std::string& l) { return l.find(text) != std::string::npos; });
}

std::size_t commandsOf(FakeBluez& fake, std::uint8_t head) {
  std::size_t n = 0;
  for (const auto& w : fake.writes(kCooler)) {
    // A block read (head, 0, 0) is a query every new link repeats, not a command.
    const bool blockRead = w.size() == 3 && w[1] == 0 && w[2] == 0;
    n += !w.empty() && w[0] == head && !blockRead ? 1 : 0;
  }
  return n;
}

bool pollUntil(const std::function<bool()>& done, std::chrono::seconds limit) {
  const auto end = std::chrono::steady_clock::now() + limit;
  while (!done()) {
    if (std::chrono::steady_clock::now() > end) return false;
    std::this_thread::sleep_for(20ms);
  }
  return true;
}

TEST(WholeProgramThroughSleep, HandsOverBeforeSleepAndTakesTheCoolerBackAfterWake) {
  if (!std::filesystem::exists("/usr/bin/dbus-daemon")) GTEST_SKIP() << "no dbus-daemon";
  const auto world = std::filesystem::temp_directory_path() /
                     ("polarune-e2e-sleep-world-" + std::to_string(::getpid()) + ".json");
  std::ofstream(world) << R"({"radio": true, "cpuTemperature": 45, "coolers": [
      {"name": "Cooler-A", "id": ")" +
                              kCooler +
                              R"(", "generation": 3, "firmware": [7.5, 2.0], "mode": 4}]})";
  PrivateBus bus;
  FakeBluez fake(bus, {"--world", world.string()});
  std::filesystem::remove(world);
  Logind logind(bus);
  ASSERT_TRUE(logind.ready()) << "python3-dbusmock's logind did not start";

  ProgramOverBluez program(
      bus.address(), R"({"blueAutoConnect":true,"blueAutoConnectName":"Cooler-A","langCode":"en"})",
      {{"background/exitMode", "1"}});
  auto output = [&program] { return ::testing::PrintToString(program.lines()); };
  // Connected and under automatic control, holding the lock. The program prints a line at
  // every tick, so the conditions are looked at as its lines come.
  ASSERT_TRUE(program.waitUntil(
      [&](const auto&) { return commandsOf(fake, 0x84) > 0 && logind.polaruneLocks() == 1; }, 120s))
      << output();

  const std::size_t handOversBefore = commandsOf(fake, 0x82);
  logind.prepareForSleep(true);
  ASSERT_TRUE(pollUntil([&] { return logind.polaruneLocks() == 0; }, 10s)) << output();
  ASSERT_TRUE(program.waitUntil(
      [](const auto& l) { return contains(l, "sleep: the cooler took the hand-over mode"); }, 5s))
      << output();
  EXPECT_EQ(commandsOf(fake, 0x82), handOversBefore + 1);  // the exit mode, entertainment

  // The night: the radio goes down and every link with it.
  fake.setPowered(false);
  std::this_thread::sleep_for(1500ms);
  fake.setPowered(true);
  const std::size_t before = commandsOf(fake, 0x84);

  logind.prepareForSleep(false);
  ASSERT_TRUE(program.waitUntil(
      [&](const auto&) { return logind.polaruneLocks() == 1 && commandsOf(fake, 0x84) > before; },
      30s))
      << output();
  // The command may be seen at the cooler before its line is read from the pipe.
  EXPECT_TRUE(program.waitUntil(
      [](const auto& l) {
        return contains(l, "wake: the cooler is back, putting it back in automatic");
      },
      5s))
      << output();
  EXPECT_EQ(commandsOf(fake, 0x82), handOversBefore + 1);  // nothing sent twice
  EXPECT_FALSE(contains(program.lines(), "no sleep before it")) << output();
  EXPECT_FALSE(contains(program.lines(), "already asleep")) << output();
}

}  // namespace
}  // namespace polarune::testing
