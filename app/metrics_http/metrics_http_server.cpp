// The metrics endpoint's HTTP server, on cpp-httplib: the module data/metrics-http.so
// (scripting/metrics_http.h says why it is apart). It logs nothing itself: the program's log
// lives in the app module, and MetricsServer says what happened.
#include <httplib.h>
#include <sys/socket.h>

#include <ctime>
#include <memory>
#include <utility>

#include "scripting/metrics_http.h"
#include "scripting/metrics_text.h"

namespace polarune::app {

namespace {

// A Prometheus scrape is a few hundred bytes in and out; a client that takes longer than this
// to send its request or take the answer is cut off.
constexpr time_t kTimeoutSeconds = 3;
// Threads that answer; a slow client holds one until its timeout, the others go on.
constexpr std::size_t kThreads = 4;

class HttplibMetrics final : public MetricsHttp {
 public:
  explicit HttplibMetrics(std::function<std::string()> snapshot) : snapshot_(std::move(snapshot)) {
    httplib::Server& s = server_;
    s.new_task_queue = [] { return new httplib::ThreadPool(kThreads); };
    // cpp-httplib's default adds SO_REUSEPORT, which would let a second listener (another
    // polarune, or any program of the user) share the port and take some of the scrapes.
    // Only SO_REUSEADDR, so a restart can listen again at once while old connections linger.
    s.set_socket_options([](socket_t sock) {
      int yes = 1;
      ::setsockopt(sock, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof yes);
    });
    s.set_read_timeout(kTimeoutSeconds, 0);
    s.set_write_timeout(kTimeoutSeconds, 0);
    s.set_keep_alive_timeout(kTimeoutSeconds);
    s.set_keep_alive_max_count(16);
    // A scrape has no body.
    s.set_payload_max_length(1024);
    s.set_pre_routing_handler([](const httplib::Request& req, httplib::Response& res) {
      if (req.path != kMetricsPath) {
        res.status = 404;
        res.set_content("not found; the metrics are at /metrics\n", "text/plain");
        return httplib::Server::HandlerResponse::Handled;
      }
      if (req.method != "GET" && req.method != "HEAD") {
        res.status = 405;
        res.set_header("Allow", "GET, HEAD");
        res.set_content("only GET and HEAD\n", "text/plain");
        return httplib::Server::HandlerResponse::Handled;
      }
      return httplib::Server::HandlerResponse::Unhandled;
    });
    s.Get(kMetricsPath, [this](const httplib::Request&, httplib::Response& res) {
      res.set_content(snapshot_(), kMetricsContentType);
    });
  }

  int bind(int port) override {
    if (port == 0) return server_.bind_to_any_port(kMetricsHost);
    return server_.bind_to_port(kMetricsHost, port) ? port : -1;
  }
  void serve() override { server_.listen_after_bind(); }
  bool listening() const override { return server_.is_running(); }
  void stop() override { server_.stop(); }

 private:
  std::function<std::string()> snapshot_;
  httplib::Server server_;
};

}  // namespace

}  // namespace polarune::app

extern "C" __attribute__((visibility("default"))) polarune::app::MetricsHttp*
polarune_make_metrics_http(std::function<std::string()> snapshot) {
  return new polarune::app::HttplibMetrics(std::move(snapshot));
}
