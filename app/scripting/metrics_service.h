#pragma once
// The metrics of the running program for monitoring systems: the text that
// `polarune-ctl metrics` prints (through the scripting interface's GetMetrics) and, when the
// user turns it on, the loopback endpoint (MetricsServer) that serves the same.
//
// Settings, in the preference store outside "KConfig":
//   metrics/serve  "true" / "false" (default false): serve http://127.0.0.1:<port>/metrics
//   metrics/port   1024..65535 (default 9753)
// While the endpoint is off no thread runs and no text is made until asked for; only two
// facts are followed from the control's signals (a CPU reading came, a status frame came since
// the link came up), as the D-Bus properties do.
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "common/subscription.h"
#include "scripting/metrics_server.h"

namespace polarune::app {

inline constexpr int kDefaultMetricsPort = 9753;

class MetricsService {
 public:
  static MetricsService& instance();

  // Reads the settings and serves when they say so (at start-up, for the life of the
  // process); stop() ends the endpoint.
  void start();
  void stop();

  // The metrics now, in the Prometheus text format (UI thread).
  std::string text() const;

  // The endpoint's settings; setting them applies them at once.
  static bool serveSetting();
  static int portSetting();
  void setServe(bool on);
  void setPort(int port);
  // The settings were changed behind the service's back (an imported setup): serve as they
  // now say.
  void settingsChanged() {
    if (started_) apply();
  }

  // The running endpoint, or nullptr (tests read its port).
  const MetricsServer* server() const { return server_.get(); }

 private:
  MetricsService() = default;
  void apply();
  void publish();

  bool started_ = false;
  bool statusSinceLink_ = false;
  std::optional<double> cpu_;
  std::vector<Subscription> watching_;
  bool quitHooked_ = false;
  std::unique_ptr<MetricsServer> server_;
  std::vector<Subscription> subscriptions_;
};

}  // namespace polarune::app
