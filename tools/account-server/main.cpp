// polarune-account-server: the reference account server and its administrative commands.
#include <httplib.h>

#include <pthread.h>
#include <sys/socket.h>
#include <csignal>
#include <cstdio>
#include <exception>
#include <iostream>
#include <thread>

#include "account_api.h"
#include "admin_commands.h"
#include "connection_pool.h"
#include "credentials.h"
#include "database.h"
#include "server_options.h"

namespace {

// The library listens with room for only 5 connections not yet accepted; a burst of new
// clients (or of idle ones) past that waits a second or more for the kernel to retry them.
// listen() again on the bound socket widens the queue.
class HttpServer : public httplib::Server {
 public:
  void widenAcceptQueue(int backlog) { ::listen(svr_sock_, backlog); }
};

int serve(account::ServerOptions& options) {
  account::Database db(options.db);
  account::AccountApi api(db, options);

  // Stop cleanly on SIGINT/SIGTERM: block them here, before the server's worker threads
  // exist, and wait for them on a thread of our own.
  sigset_t stopSignals;
  sigemptyset(&stopSignals);
  sigaddset(&stopSignals, SIGINT);
  sigaddset(&stopSignals, SIGTERM);
  pthread_sigmask(SIG_BLOCK, &stopSignals, nullptr);
  std::signal(SIGPIPE, SIG_IGN);

  HttpServer server;
  server.set_payload_max_length(options.maxBody);
  // A thread per open connection, started as connections come, so idle and slow clients
  // cannot hold up the rest.
  const std::size_t maxConnections = static_cast<std::size_t>(options.maxConnections);
  server.new_task_queue = [maxConnections] {
    return new account::ConnectionPool(8, maxConnections);
  };
  api.install(server);
  // One line per request: method, path, status and peer; never headers or bodies, which
  // carry passwords and tokens.
  server.set_logger([](const httplib::Request& req, const httplib::Response& res) {
    std::printf("%s %s %d %s\n", req.method.c_str(), req.path.c_str(), res.status,
                req.remote_addr.c_str());
    std::fflush(stdout);
  });

  const int port = options.port == 0
                       ? server.bind_to_any_port(options.host)
                       : (server.bind_to_port(options.host, options.port) ? options.port : -1);
  if (port <= 0) {
    std::fprintf(stderr, "cannot listen on %s:%d\n", options.host.c_str(), options.port);
    return 1;
  }
  server.widenAcceptQueue(1024);
  options.port = port;
  std::printf("listening on http://%s:%d\n", options.host.c_str(), port);
  std::fflush(stdout);

  std::thread([&server, stopSignals] {
    int sig = 0;
    sigwait(&stopSignals, &sig);
    server.stop();
  }).detach();
  const bool ok = server.listen_after_bind();
  std::printf("stopped\n");
  std::fflush(stdout);
  return ok ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv) {
  std::string error;
  auto options = account::parseOptions({argv + 1, argv + argc}, error);
  if (!options) {
    std::fprintf(stderr, "%s\n%s", error.c_str(), account::usageText());
    return 2;
  }
  if (options->command == "help") {
    std::fputs(account::usageText(), stdout);
    return 0;
  }
  if (!account::initCredentials()) {
    std::fprintf(stderr, "cannot start libsodium\n");
    return 1;
  }
  try {
    if (options->command == "serve") return serve(*options);
    return account::runAdminCommand(*options, std::cin, std::cout, std::cerr);
  } catch (const std::exception& e) {
    std::fprintf(stderr, "error: %s\n", e.what());
    return 1;
  }
}
