// The metrics endpoint against raw sockets: what it serves and refuses, where it listens, a
// port already taken, and slow clients beside a scrape. The text itself is read with the
// tests' strict reader of the format, which is checked first against texts it must refuse.
#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <ifaddrs.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <string>
#include <thread>
#include <vector>

#include "diagnostic_lines.h"
#include "prometheus_text.h"
#include "scripting/metrics_server.h"
#include "scripting/metrics_text.h"

namespace polarune::app {
namespace {

using namespace std::chrono_literals;

// A socket connected to host:port, or -1.
int connectTo(const std::string& host, int port) {
  const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  sockaddr_in a{};
  a.sin_family = AF_INET;
  a.sin_port = htons(static_cast<uint16_t>(port));
  ::inet_pton(AF_INET, host.c_str(), &a.sin_addr);
  if (::connect(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0) {
    ::close(fd);
    return -1;
  }
  return fd;
}

// Everything the server sends until it closes (or 10 s pass).
std::string readAll(int fd) {
  std::string out;
  char buf[4096];
  const auto end = std::chrono::steady_clock::now() + 10s;
  while (std::chrono::steady_clock::now() < end) {
    pollfd p{fd, POLLIN, 0};
    if (::poll(&p, 1, 200) <= 0) continue;
    const ssize_t n = ::recv(fd, buf, sizeof buf, 0);
    if (n <= 0) break;
    out.append(buf, static_cast<std::size_t>(n));
  }
  return out;
}

// One request, closing the connection after it; the whole answer.
std::string roundTrip(int port, const std::string& request) {
  const int fd = connectTo("127.0.0.1", port);
  if (fd < 0) return {};
  ::send(fd, request.data(), request.size(), MSG_NOSIGNAL);
  const std::string answer = readAll(fd);
  ::close(fd);
  return answer;
}

std::string get(int port, const std::string& method = "GET", const std::string& path = "/metrics") {
  return roundTrip(
      port, method + " " + path + " HTTP/1.1\r\nHost: 127.0.0.1\r\nConnection: close\r\n\r\n");
}

int statusOf(const std::string& answer) {
  if (answer.rfind("HTTP/1.1 ", 0) != 0) return 0;
  return std::stoi(answer.substr(9, 3));
}

std::string bodyOf(const std::string& answer) {
  const auto at = answer.find("\r\n\r\n");
  return at == std::string::npos ? std::string() : answer.substr(at + 4);
}

// Addresses of this machine that are not loopback.
std::vector<std::string> outsideAddresses() {
  std::vector<std::string> found;
  ifaddrs* list = nullptr;
  if (::getifaddrs(&list) != 0) return found;
  for (ifaddrs* i = list; i; i = i->ifa_next) {
    if (!i->ifa_addr || i->ifa_addr->sa_family != AF_INET) continue;
    const auto* a = reinterpret_cast<sockaddr_in*>(i->ifa_addr);
    if ((ntohl(a->sin_addr.s_addr) >> 24) == 127) continue;
    char text[INET_ADDRSTRLEN];
    ::inet_ntop(AF_INET, &a->sin_addr, text, sizeof text);
    found.emplace_back(text);
  }
  ::freeifaddrs(list);
  return found;
}

MetricsSnapshot sample() {
  MetricsSnapshot s;
  s.connected = true;
  s.cpuCelsius = 47.5;
  s.waterCelsius = 31;
  s.leftPlateCelsius = 22;
  s.rightPlateCelsius = 23;
  s.pumpPercent = 60;
  s.mode = "auto";
  s.framesLastMinute = 58;
  s.lastFrameAgeSeconds = 0.8;
  s.failedCommands = 2;
  s.appliedState = "confirmed";
  s.appliedStates = {"none", "confirmed", "not-following"};
  s.alerts = {{"cpu-hot", false}, {"water-hot", true}};
  return s;
}

TEST(PromTextReader, RefusesWhatTheFormatDoesNot) {
  const std::string ok = "# HELP a_x An x.\n# TYPE a_x gauge\na_x{k=\"v\"} 1\n";
  ASSERT_EQ(test::parsePromText(ok).error, "");
  const char* const bad[] = {
      "a_x 1\n",                                                        // no HELP, no TYPE
      "# HELP a_x An x.\na_x 1\n",                                      // no TYPE
      "# HELP a_x An x.\n# TYPE a_x gauge\na_x 1",                      // no final newline
      "# HELP a_x An x.\n# TYPE a_x gauge\n\na_x 1\n",                  // blank line
      "# HELP a_x An x.\n# TYPE a_x gauge\na_x one\n",                  // not a number
      "# HELP 1x An x.\n# TYPE 1x gauge\n1x 1\n",                       // bad name
      "# HELP a_x An x.\n# TYPE a_x gauge\na_x{1k=\"v\"} 1\n",          // bad label name
      "# HELP a_x An x.\n# TYPE a_x gauge\na_x{k=v} 1\n",               // unquoted value
      "# HELP a_x An x.\n# TYPE a_x gauge\na_x{k=\"\\q\"} 1\n",         // bad escape
      "# HELP a_x An x.\n# TYPE a_x gauge\na_x 1\na_x 2\n",             // series twice
      "# HELP a_x An x.\n# TYPE a_x counter\na_x 1\n",                  // counter without _total
      "# HELP a_x An x.\n# TYPE a_x gauge\n# TYPE a_x gauge\na_x 1\n",  // TYPE twice
      "# HELP a_x An x.\n# TYPE a_x gauge\n",                           // family without sample
      "# HELP a_x An x.\n# TYPE a_x gauge\na_x 1\n# HELP b_y A y.\n# TYPE b_y gauge\nb_y 1\n"
      "a_x{k=\"v\"} 2\n",  // family split apart
      "# a comment\n",     // other comments
  };
  for (const char* text : bad) {
    EXPECT_NE(test::parsePromText(text).error, "") << text;
  }
}

// The text is complete and valid, and leaves out what is unknown rather than writing 0.
TEST(MetricsText, EveryFamilyHasHelpAndTypeAndUnknownReadingsAreLeftOut) {
  const test::PromText t = test::parsePromText(prometheusText(sample()));
  ASSERT_EQ(t.error, "") << prometheusText(sample());
  for (const auto& [name, f] : t.families) EXPECT_EQ(name.rfind("polarune_", 0), 0u) << name;
  EXPECT_EQ(t.value("polarune_connected"), 1);
  EXPECT_EQ(t.value("polarune_cpu_temperature_celsius"), 47.5);
  EXPECT_EQ(t.value("polarune_plate_temperature_celsius", {{"plate", "right"}}), 23);
  EXPECT_EQ(t.value("polarune_mode", {{"mode", "auto"}}), 1);
  EXPECT_EQ(t.value("polarune_link_failed_commands_total"), 2);
  EXPECT_EQ(t.families.at("polarune_link_failed_commands_total").type, "counter");
  EXPECT_EQ(t.value("polarune_applied_state", {{"state", "confirmed"}}), 1);
  EXPECT_EQ(t.value("polarune_applied_state", {{"state", "none"}}), 0);
  EXPECT_EQ(t.value("polarune_alert_active", {{"alert", "water-hot"}}), 1);
  EXPECT_EQ(t.value("polarune_alert_active", {{"alert", "cpu-hot"}}), 0);
  // Not read: no ambient reading, no fan power, no signal strength, no link start.
  for (const char* absent :
       {"polarune_ambient_temperature_celsius", "polarune_fan_power_percent",
        "polarune_link_rssi_dbm", "polarune_link_connected_since_timestamp_seconds"}) {
    EXPECT_EQ(t.families.count(absent), 0u) << absent;
  }
  // Without a cooler, only what the program itself knows.
  MetricsSnapshot none;
  const test::PromText idle = test::parsePromText(prometheusText(none));
  ASSERT_EQ(idle.error, "");
  EXPECT_EQ(idle.value("polarune_connected"), 0);
  EXPECT_EQ(idle.families.count("polarune_cpu_temperature_celsius"), 0u);
  EXPECT_EQ(idle.families.count("polarune_water_temperature_celsius"), 0u);
  EXPECT_EQ(idle.families.count("polarune_link_status_frames_last_minute"), 0u);
}

class MetricsEndpoint : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { MetricsServer::setModulePath(POLARUNE_METRICS_HTTP_MODULE); }
  void SetUp() override {
    server.publish(prometheusText(sample()));
    ASSERT_TRUE(server.start(0));
    port = server.port();
    ASSERT_GT(port, 0);
  }
  MetricsServer server;
  int port = 0;
};

// GET (and HEAD) of /metrics answer the published text; every other method and path is
// refused; nothing answers on the machine's other addresses.
TEST_F(MetricsEndpoint, AnswersGetOfMetricsOnLoopbackOnly) {
  const std::string answer = get(port);
  EXPECT_EQ(statusOf(answer), 200) << answer;
  EXPECT_NE(answer.find("Content-Type: text/plain; version=0.0.4"), std::string::npos) << answer;
  EXPECT_EQ(bodyOf(answer), prometheusText(sample()));
  const std::string head = get(port, "HEAD");
  EXPECT_EQ(statusOf(head), 200) << head;
  EXPECT_EQ(bodyOf(head), "");

  struct Case {
    std::string method;
    std::string path;
    int status;
  };
  const Case refused[] = {
      {"POST", "/metrics", 405},
      {"PUT", "/metrics", 405},
      {"DELETE", "/metrics", 405},
      {"OPTIONS", "/metrics", 405},
      {"PATCH", "/metrics", 405},
      {"GET", "/", 404},
      {"GET", "/metrics/x", 404},
      {"GET", "/metricsx", 404},
      {"GET", "/../metrics", 404},
      {"GET", "/%00metrics", 404},
      {"GET", "/" + std::string(20000, 'a'), 414},
      {"BREW", "/metrics", 400},
  };
  for (const Case& c : refused) {
    const std::string a = get(port, c.method, c.path);
    EXPECT_EQ(statusOf(a), c.status) << c.method << " " << c.path.substr(0, 40) << "\n" << a;
    EXPECT_EQ(a.find("polarune_"), std::string::npos) << c.method << " " << c.path.substr(0, 40);
  }
  const std::string post = roundTrip(port,
                                     "POST /metrics HTTP/1.1\r\nHost: x\r\nConnection: close\r\n"
                                     "Content-Length: 5\r\n\r\nhello");
  EXPECT_EQ(statusOf(post), 405) << post;

  const auto outside = outsideAddresses();
  for (const std::string& address : outside) {
    const int fd = connectTo(address, port);
    EXPECT_LT(fd, 0) << "the endpoint answers on " << address;
    if (fd >= 0) ::close(fd);
  }
  if (outside.empty()) std::printf("no address but loopback here: the outside check did not run\n");
}

// A port that is taken costs one line; the server that holds it goes on.
TEST_F(MetricsEndpoint, APortTakenIsOneLineAndTheHolderGoesOn) {
  MetricsServer second;
  ::testing::internal::CaptureStdout();
  EXPECT_FALSE(second.start(port));
  EXPECT_TRUE(test::isOneLineSaying(::testing::internal::GetCapturedStdout(),
                                    {"metrics", std::to_string(port)}));
  EXPECT_FALSE(second.running());
  EXPECT_EQ(statusOf(get(port)), 200);
}

// Clients that open a connection and send half a request hold up neither a scrape nor the
// thread that publishes; they are cut off in the end, and stopping does not wait on them
// beyond that.
TEST_F(MetricsEndpoint, SlowClientsHoldUpNeitherScrapesNorPublishing) {
  std::vector<int> slow;
  for (int i = 0; i < 2; ++i) {
    const int fd = connectTo("127.0.0.1", port);
    ASSERT_GE(fd, 0);
    ::send(fd, "GET /metr", 9, MSG_NOSIGNAL);
    slow.push_back(fd);
  }
  std::atomic<bool> done{false};
  std::atomic<int> published{0};
  std::thread publisher([&] {
    MetricsSnapshot s = sample();
    while (!done) {
      s.framesLastMinute = published++ % 60;
      server.publish(prometheusText(s));
      std::this_thread::sleep_for(1ms);
    }
  });
  for (int i = 0; i < 5; ++i) {
    const std::string a = get(port);
    EXPECT_EQ(statusOf(a), 200);
    EXPECT_EQ(test::parsePromText(bodyOf(a)).error, "");
  }
  // The slow clients are still waiting: they were served beside, not before.
  for (int fd : slow) {
    char c;
    EXPECT_EQ(::recv(fd, &c, 1, MSG_DONTWAIT), -1);
  }
  done = true;
  publisher.join();
  EXPECT_GT(published.load(), 0);
  // In the end the server gives up on them (and says so, or just closes).
  for (int fd : slow) {
    const std::string rest = readAll(fd);
    EXPECT_EQ(rest.find("polarune_"), std::string::npos);
    ::close(fd);
  }
  server.stop();
  EXPECT_FALSE(server.running());
}

// The HTTP server is loaded the first time the endpoint is turned on. A module that is not
// there, or not one, costs one line naming it, and the program runs on without the endpoint.
TEST(MetricsModule, AModuleThatCannotBeLoadedIsOneLineAndNoEndpoint) {
  const std::string missing = ::testing::TempDir() + "polarune-no-such-module.so";
  const std::string notAModule = ::testing::TempDir() + "polarune-not-a-module.so";
  {
    std::FILE* f = std::fopen(notAModule.c_str(), "w");
    ASSERT_NE(f, nullptr);
    std::fputs("not an ELF file\n", f);
    std::fclose(f);
  }
  for (const std::string& path : {missing, notAModule}) {
    MetricsServer::setModulePath(path);
    MetricsServer server;
    ::testing::internal::CaptureStdout();
    EXPECT_FALSE(server.start(0)) << path;
    EXPECT_TRUE(test::isOneLineSaying(::testing::internal::GetCapturedStdout(), {"metrics", path}))
        << path;
    EXPECT_FALSE(server.running());
    EXPECT_EQ(server.port(), 0);
  }
  std::remove(notAModule.c_str());
  MetricsServer::setModulePath(POLARUNE_METRICS_HTTP_MODULE);
}

}  // namespace
}  // namespace polarune::app
