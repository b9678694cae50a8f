#include "scripting/metrics_server.h"

#include <httplib.h>
#include <sys/socket.h>

#include <chrono>

#include "common/log_util.h"
#include "scripting/metrics_text.h"

namespace polarune::app {

namespace {

constexpr const char* kHost = "127.0.0.1";
constexpr const char* kPath = "/metrics";
// A Prometheus scrape is a few hundred bytes in and out; a client that takes longer than this
// to send its request or take the answer is cut off.
constexpr time_t kTimeoutSeconds = 3;
// Threads that answer; a slow client holds one until its timeout, the others go on.
constexpr std::size_t kThreads = 4;

}  // namespace

MetricsServer::MetricsServer() = default;

MetricsServer::~MetricsServer() { stop(); }

void MetricsServer::publish(std::string text) {
  std::lock_guard lock(mutex_);
  text_ = std::move(text);
}

std::string MetricsServer::snapshot() const {
  std::lock_guard lock(mutex_);
  return text_;
}

bool MetricsServer::start(int port) {
  stop();
  server_ = std::make_unique<httplib::Server>();
  httplib::Server& s = *server_;
  s.new_task_queue = [] { return new httplib::ThreadPool(kThreads); };
  // cpp-httplib's default adds SO_REUSEPORT, which would let a second listener (another
  // polarune, or any program of the user) share the port and take some of the scrapes. Only
  // SO_REUSEADDR, so a restart can listen again at once while old connections linger.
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
    if (req.path != kPath) {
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
  s.Get(kPath, [this](const httplib::Request&, httplib::Response& res) {
    res.set_content(snapshot(), kMetricsContentType);
  });
  const int bound =
      port == 0 ? s.bind_to_any_port(kHost) : (s.bind_to_port(kHost, port) ? port : -1);
  if (bound <= 0) {
    LogUtil::info("metrics: cannot listen on " + std::string(kHost) + ":" + std::to_string(port) +
                  " (taken or not allowed); the metrics endpoint is off");
    server_.reset();
    return false;
  }
  port_ = bound;
  listenEnded_ = false;
  thread_ = std::thread([this] {
    server_->listen_after_bind();
    listenEnded_ = true;
  });
  LogUtil::info("metrics: serving http://" + std::string(kHost) + ":" + std::to_string(port_) +
                kPath);
  return true;
}

void MetricsServer::stop() {
  if (!thread_.joinable()) return;
  // stop() only reaches a server that is already listening; until then, wait for it (the
  // socket is bound, so this is the time the thread takes to start).
  while (!server_->is_running() && !listenEnded_) {
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  server_->stop();
  thread_.join();
  server_.reset();
  port_ = 0;
}

}  // namespace polarune::app
