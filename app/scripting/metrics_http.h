#pragma once
// The HTTP side of the metrics endpoint lives in a module of its own, data/metrics-http.so.
// cpp-httplib is built with OpenSSL, and linking it into the program mapped libssl and
// libcrypto into every run (3.4 MB resident, 0.4 MB of it relocated data) for an endpoint
// that is off by default. MetricsServer loads the module the first time the endpoint is
// turned on and keeps it for the rest of the run.
#include <functional>
#include <string>

namespace polarune::app {

class MetricsHttp {
 public:
  virtual ~MetricsHttp() = default;
  // Binds 127.0.0.1:`port` (0: any free port). The port bound, or -1 when it cannot be had.
  virtual int bind(int port) = 0;
  // Answers requests with the text `snapshot` gives until stop(); blocks the calling thread.
  virtual void serve() = 0;
  // True once serve() accepts connections.
  virtual bool listening() const = 0;
  // Ends serve(). Only once listening() is true (or serve() has returned) does it reach it.
  virtual void stop() = 0;
};

// The module's one entry, looked up by this name. `snapshot` is called on the module's
// threads for each scrape.
using MakeMetricsHttp = MetricsHttp* (*)(std::function<std::string()> snapshot);
inline constexpr const char* kMakeMetricsHttpSymbol = "polarune_make_metrics_http";
inline constexpr const char* kMetricsHttpModuleName = "metrics-http.so";
// Where the endpoint listens and answers, for the server and for what the program says of it.
inline constexpr const char* kMetricsHost = "127.0.0.1";
inline constexpr const char* kMetricsPath = "/metrics";

}  // namespace polarune::app
