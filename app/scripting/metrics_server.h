#pragma once
// The metrics endpoint: http://127.0.0.1:<port>/metrics for a Prometheus server on the same
// machine. It serves the text last published to it and nothing else: the UI thread publishes
// a fresh text when the state changes, the server's threads copy it under a lock, and nothing
// on them ever waits for the UI thread. Loopback only, GET and HEAD only, no other path; a
// request is bounded in size and time (cpp-httplib's limits and the module's timeouts), so a
// slow or odd client ties up one of the pool's threads for a few seconds at most and never
// the window or the control. The HTTP server itself is in data/metrics-http.so, loaded on the
// first start (scripting/metrics_http.h).
#include <atomic>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

namespace polarune::app {

class MetricsHttp;

class MetricsServer {
 public:
  MetricsServer();
  ~MetricsServer();
  MetricsServer(const MetricsServer&) = delete;
  MetricsServer& operator=(const MetricsServer&) = delete;

  // Listens on 127.0.0.1:`port` (0: any free port). False, with one line said, when the port
  // cannot be had (taken, or not allowed) or the HTTP module cannot be loaded; the program
  // runs on without the endpoint.
  bool start(int port);
  // Stops listening and waits for the server's threads.
  void stop();
  bool running() const { return thread_.joinable(); }
  // The port listened on (the one chosen for 0); 0 when not running.
  int port() const { return port_; }

  // The text served from now on. Any thread.
  void publish(std::string text);

  // Where the HTTP module is looked for: by default metrics-http.so beside the code of this
  // class (the app module's data folder). Programs that link this class themselves (tests,
  // benchmarks) name the module they built. Before the first start.
  static void setModulePath(std::string path);

 private:
  std::string snapshot() const;

  std::unique_ptr<MetricsHttp> server_;
  std::thread thread_;
  std::atomic<bool> listenEnded_{false};
  int port_ = 0;
  mutable std::mutex mutex_;
  std::string text_;
};

}  // namespace polarune::app
