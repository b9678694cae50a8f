// The server's settings, from an optional JSON file (--config) and the command line;
// options given on the command line win over the file.
#pragma once

#include <chrono>
#include <cstddef>
#include <optional>
#include <string>
#include <vector>

namespace account {

struct ServerOptions {
  std::string command = "serve";  // serve, list-users, grant, revoke, add-user, help
  std::vector<std::string> commandArgs;

  std::string host = "127.0.0.1";
  int port = 8787;                          // 0 picks a free port
  std::string db = "polarune-accounts.db";  // a SQLite file or a postgresql:// URI
  std::chrono::seconds tokenLifetime{30 * 24 * 3600};
  // Banner image addresses; empty means the server's own placeholder picture.
  std::vector<std::string> banners;
  std::size_t maxBody = 256 * 1024;
  int loginFreeFailures = 5;
  std::chrono::seconds loginFirstWait{1};
  std::chrono::seconds loginMaxWait{300};
  // Reverse proxies whose X-Forwarded-For names the client (for the failed-login counts).
  std::vector<std::string> trustedProxies;
  // The address clients reach this server at ("https://accounts.example.com"), for the
  // default banner addresses; empty means the listening address.
  std::string publicUrl;
  // Connections open at once, idle ones included; further ones wait to be accepted until
  // one closes.
  int maxConnections = 1024;

  // add-user only
  std::string email;
  std::string phone;
};

// The parsed options, or none with a message in `error`.
std::optional<ServerOptions> parseOptions(const std::vector<std::string>& args, std::string& error);

const char* usageText();

}  // namespace account
