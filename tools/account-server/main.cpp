// polarune-account-server: the reference account server and its administrative commands.
#include <pthread.h>
#include <sys/resource.h>

#include <algorithm>
#include <csignal>
#include <cstdio>
#include <exception>
#include <iostream>

#include "account_api.h"
#include "admin_commands.h"
#include "credentials.h"
#include "database.h"
#include "http_front_end.h"
#include "server_options.h"

namespace {

// Each open connection is a file descriptor: make room for as many as may be open, with a
// margin for the database and the listening socket, where the hard limit allows.
void raiseOpenFileLimit(int maxConnections) {
  rlimit limit{};
  if (getrlimit(RLIMIT_NOFILE, &limit) != 0) return;
  const rlim_t wanted = static_cast<rlim_t>(maxConnections) + 64;
  if (limit.rlim_cur >= wanted) return;
  limit.rlim_cur = limit.rlim_max == RLIM_INFINITY ? wanted : std::min(wanted, limit.rlim_max);
  setrlimit(RLIMIT_NOFILE, &limit);
}

int serve(account::ServerOptions& options) {
  account::Database db(options.db);
  account::AccountApi api(db, options);

  // Stop cleanly on SIGINT/SIGTERM: block them here, before any other thread exists (the
  // threads inherit the mask), and wait for them below.
  sigset_t stopSignals;
  sigemptyset(&stopSignals);
  sigaddset(&stopSignals, SIGINT);
  sigaddset(&stopSignals, SIGTERM);
  pthread_sigmask(SIG_BLOCK, &stopSignals, nullptr);
  std::signal(SIGPIPE, SIG_IGN);
  raiseOpenFileLimit(options.maxConnections);

  account::HttpFrontEnd http({[&api](const account::HttpRequest& req) { return api.handle(req); },
                              &account::AccountApi::hashesPassword, &account::AccountApi::refusal},
                             {options.maxBody, static_cast<unsigned>(options.maxConnections)});
  const int port = http.bind(options.host, options.port);
  if (port <= 0) {
    std::fprintf(stderr, "cannot listen on %s:%d\n", options.host.c_str(), options.port);
    return 1;
  }
  // Known before the first request: the default banner addresses name it.
  options.port = port;
  if (!http.start()) {
    std::fprintf(stderr, "cannot start serving on %s:%d\n", options.host.c_str(), port);
    return 1;
  }
  std::printf("listening on http://%s:%d\n", options.host.c_str(), port);
  std::fflush(stdout);

  int sig = 0;
  sigwait(&stopSignals, &sig);
  http.stop();
  std::printf("stopped\n");
  std::fflush(stdout);
  return 0;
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
