// The metrics of the whole program on the private session bus the test runs on: the real
// polarune against a simulated cooler, `polarune-ctl metrics` read with the tests' strict
// reader of the Prometheus text format, and the loopback endpoint serving the same families.
#include "child_process.h"
#include "program_run.h"
#include "prometheus_text.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusVariant>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstdlib>
#include <set>

namespace polarune::testing {
namespace {

using namespace std::chrono_literals;

const QString kService = "io.github.polarune.Polarune";
const QString kPath = "/io/github/polarune/Polarune/Cooler1";
const QString kInterface = "io.github.polarune.Polarune.Cooler1";

// The CPU temperature of 47 is the value the test waits for on the bus and then expects in the
// metrics; mode 4 is what the live metrics must report as "auto".
const std::string kWorld =
    R"({"cpuTemperature": 47, "coolers": [{"name": "Cooler-M", "id": "AA:BB:CC:DD:EE:34", )"
    R"("generation": 3, "mode": 4}]})";
// Auto-connect is off so that the cooler stays unconnected until the test calls Connect; the
// checks of the idle metrics depend on that.
const std::string kConfig =
    R"({"blueAutoConnect":false,"blueAutoConnectName":"Cooler-M","langCode":"en"})";

// An error reply, such as the one given while the service is not on the bus yet, yields an invalid
// QVariant. That converts to 0.0, so a caller can simply poll until the expected value appears.
QVariant property(const QString& name) {
  QDBusMessage m =
      QDBusMessage::createMethodCall(kService, kPath, "org.freedesktop.DBus.Properties", "Get");
  m << kInterface << name;
  const QDBusMessage reply = QDBusConnection::sessionBus().call(m, QDBus::Block, 5'000);
  if (reply.type() != QDBusMessage::ReplyMessage) return {};
  return reply.arguments().value(0).value<QDBusVariant>().variant();
}

// A loopback port nobody listens on right now.
int freePort() {
  const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
  // The port stays 0 here, which makes bind pick a free one; getsockname then reads back which it
  // was.
  sockaddr_in a{};
  a.sin_family = AF_INET;
  a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  ::bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof a);
  socklen_t size = sizeof a;
  ::getsockname(fd, reinterpret_cast<sockaddr*>(&a), &size);
  ::close(fd);
  return ntohs(a.sin_port);
}

// The body of GET /metrics on the loopback port ("" when nothing answers 200).
std::string scrape(int port) {
  const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in a{};
  a.sin_family = AF_INET;
  a.sin_port = htons(static_cast<uint16_t>(port));
  a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  if (::connect(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0) {
    ::close(fd);
    return {};
  }
  // "Connection: close" has the server end the connection after its answer, and that end is what
  // stops the read loop below.
  const std::string request =
      "GET /metrics HTTP/1.1\r\nHost: 127.0.0.1\r\nConnection: close\r\n\r\n";
  ::send(fd, request.data(), request.size(), MSG_NOSIGNAL);
  std::string answer;
  char buf[4096];
  for (;;) {
    pollfd p{fd, POLLIN, 0};
    // The five seconds limit each wait for more data, not the whole answer. On a timeout, whatever
    // has arrived so far is still examined.
    if (::poll(&p, 1, 5000) <= 0) break;
    const ssize_t n = ::recv(fd, buf, sizeof buf, 0);
    if (n <= 0) break;
    answer.append(buf, static_cast<std::size_t>(n));
  }
  ::close(fd);
  if (answer.rfind("HTTP/1.1 200", 0) != 0) return {};
  // The body starts after the blank line that ends the headers, hence the 4 skipped characters; an
  // answer cut off before it counts as empty.
  const auto at = answer.find("\r\n\r\n");
  return at == std::string::npos ? std::string() : answer.substr(at + 4);
}

struct Ctl {
  int code = -1;
  std::string out;
  std::string err;
};

Ctl metrics() {
  ChildProcess child(POLARUNE_CTL_EXE, {"metrics"});
  Ctl r;
  r.code = child.wait();
  r.out = child.out();
  r.err = child.err();
  return r;
}

// Keeps the family names without their values, so that two readings taken at different moments can
// be compared.
std::set<std::string> names(const test::PromText& t) {
  std::set<std::string> out;
  for (const auto& [name, f] : t.families) out.insert(name);
  return out;
}

class MetricsRun : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    // QCoreApplication keeps a reference to argc and uses argv for as long as it lives, so these
    // must outlast this function.
    static int argc = 1;
    static char name[] = "e2e_metrics_test";
    static char* argv[] = {name, nullptr};
    app = new QCoreApplication(argc, argv);
  }
  static inline QCoreApplication* app = nullptr;
};

TEST_F(MetricsRun, CtlAndTheEndpointReportTheStateInTheTextFormat) {
  const char* bus = std::getenv("DBUS_SESSION_BUS_ADDRESS");
  ASSERT_NE(bus, nullptr) << "run under dbus-run-session";
  // Chosen before the program starts, because the port reaches it through the stored settings.
  const int port = freePort();
  ProgramExtras extras;
  extras.sessionBus = bus;
  extras.settings = {{"metrics/serve", "true"},
                     {"metrics/port", std::to_string(port)},
                     {"scripting/allowControl", "1"}};
  ProgramRun run(kWorld, kConfig, extras);
  // Each check first handles this process's pending Qt events, then evaluates the condition; it
  // gives up after 60 seconds or when the program ends.
  auto until = [&](const std::function<bool()>& done) {
    return run.waitUntil(
        [&](const auto&) {
          QCoreApplication::processEvents();
          return done();
        },
        60s);
  };
  // Holds only once the service answers on the bus and has its first CPU reading, so the metrics
  // call after it does not come too early.
  ASSERT_TRUE(until([] { return property("CpuTemperature").toDouble() == 47.0; })) << run.errors();

  // No cooler yet: what the program knows, and nothing of the cooler's readings.
  const Ctl before = metrics();
  ASSERT_EQ(before.code, 0) << before.err;
  const test::PromText idle = test::parsePromText(before.out);
  ASSERT_EQ(idle.error, "") << before.out;
  for (const std::string& name : names(idle)) EXPECT_EQ(name.rfind("polarune_", 0), 0u) << name;
  EXPECT_EQ(idle.value("polarune_connected"), 0);
  EXPECT_EQ(idle.value("polarune_cpu_temperature_celsius"), 47);
  // Without a cooler these families must be missing altogether; a value of 0 would look like a
  // real reading.
  EXPECT_EQ(idle.families.count("polarune_water_temperature_celsius"), 0u) << before.out;
  EXPECT_EQ(idle.families.count("polarune_pump_power_percent"), 0u) << before.out;
  EXPECT_EQ(idle.value("polarune_alert_active", {{"alert", "cpu-hot"}}), 0);
  EXPECT_TRUE(idle.families.count("polarune_applied_state"));

  // Connected (asked again while the radio still starts): the cooler's readings are there.
  auto lastAsk = std::chrono::steady_clock::now() - 1h;
  ASSERT_TRUE(until([&] {
    if (std::chrono::steady_clock::now() - lastAsk > 5s) {
      lastAsk = std::chrono::steady_clock::now();
      QDBusMessage m = QDBusMessage::createMethodCall(kService, kPath, kInterface, "Connect");
      m << QString("Cooler-M");
      QDBusConnection::sessionBus().call(m, QDBus::Block, 5'000);
    }
    const test::PromText t = test::parsePromText(metrics().out);
    return t.value("polarune_water_temperature_celsius").has_value();
  }));
  const Ctl after = metrics();
  const test::PromText live = test::parsePromText(after.out);
  ASSERT_EQ(live.error, "") << after.out;
  EXPECT_EQ(live.value("polarune_connected"), 1);
  EXPECT_EQ(live.value("polarune_mode", {{"mode", "auto"}}), 1) << after.out;
  // These three checks ask only whether a value is present, so a reading of 0 passes as well.
  EXPECT_TRUE(live.value("polarune_plate_temperature_celsius", {{"plate", "left"}}));
  EXPECT_TRUE(live.value("polarune_pump_power_percent"));
  EXPECT_TRUE(live.value("polarune_link_status_frames_last_minute"));

  // The endpoint serves the same families (values move on between the two reads).
  std::string served;
  // An empty scrape has no water temperature and is tried again, so the endpoint may start
  // answering late. The last answer stays in `served` for the checks below.
  ASSERT_TRUE(until([&] {
    served = scrape(port);
    return test::parsePromText(served).value("polarune_water_temperature_celsius").has_value();
  })) << served;
  const test::PromText http = test::parsePromText(served);
  ASSERT_EQ(http.error, "") << served;
  EXPECT_EQ(names(http), names(live));
  EXPECT_EQ(run.stop(), 0);
}

}  // namespace
}  // namespace polarune::testing
