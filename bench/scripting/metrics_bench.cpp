// What one metrics scrape costs: making the text from a snapshot (the UI thread's share, done
// on each tick while the endpoint is on), and a whole GET /metrics over loopback against the
// endpoint, connection and all, as a Prometheus server on the machine does it.
#include <benchmark/benchmark.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <string>

#include "scripting/metrics_server.h"
#include "scripting/metrics_text.h"

namespace {

using polarune::app::MetricsServer;
using polarune::app::MetricsSnapshot;
using polarune::app::prometheusText;

MetricsSnapshot sample() {
  MetricsSnapshot s;
  s.connected = true;
  s.cpuCelsius = 47.5;
  s.waterCelsius = 31;
  s.ambientCelsius = 24;
  s.leftPlateCelsius = 22;
  s.rightPlateCelsius = 23;
  s.pumpPercent = 60;
  s.fanPercent = 40;
  s.mode = "auto";
  s.framesLastMinute = 58;
  s.lastFrameAgeSeconds = 0.8;
  s.connectedSinceSeconds = 1'765'000'000;
  s.appliedState = "confirmed";
  s.appliedStates = {"none",     "pending", "written",   "confirmed",
                     "mismatch", "failed",  "timed-out", "not-following"};
  s.alerts = {{"link-lost", false},
              {"cpu-hot", false},
              {"water-hot", false},
              {"condensation", false},
              {"not-following", false}};
  return s;
}

void BM_MetricsText(benchmark::State& state) {
  const MetricsSnapshot s = sample();
  for (auto _ : state) benchmark::DoNotOptimize(prometheusText(s));
}
BENCHMARK(BM_MetricsText);

void BM_MetricsScrape(benchmark::State& state) {
  MetricsServer::setModulePath(POLARUNE_METRICS_HTTP_MODULE);
  MetricsServer server;
  server.publish(prometheusText(sample()));
  if (!server.start(0)) {
    state.SkipWithError("no loopback port");
    return;
  }
  const std::string request =
      "GET /metrics HTTP/1.1\r\nHost: 127.0.0.1\r\nConnection: close\r\n\r\n";
  sockaddr_in a{};
  a.sin_family = AF_INET;
  a.sin_port = htons(static_cast<uint16_t>(server.port()));
  a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  std::size_t bytes = 0;
  for (auto _ : state) {
    const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    if (::connect(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0) {
      ::close(fd);
      state.SkipWithError("connect failed");
      break;
    }
    ::send(fd, request.data(), request.size(), MSG_NOSIGNAL);
    char buf[8192];
    ssize_t n;
    while ((n = ::recv(fd, buf, sizeof buf, 0)) > 0) bytes += static_cast<std::size_t>(n);
    ::close(fd);
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(bytes));
}
BENCHMARK(BM_MetricsScrape)->Unit(benchmark::kMicrosecond);

}  // namespace
