#include "server_options.h"

#include <charconv>
#include <fstream>
#include <nlohmann/json.hpp>
#include <set>

namespace account {

namespace {

const std::set<std::string> kCommands = {"serve",  "list-users", "grant",
                                         "revoke", "add-user",   "help"};

bool toNumber(const std::string& text, long long min, long long max, long long& out) {
  const char* end = text.data() + text.size();
  auto [p, ec] = std::from_chars(text.data(), end, out);
  return ec == std::errc() && p == end && out >= min && out <= max;
}

bool applyConfigFile(const std::string& path, ServerOptions& o, std::string& error) {
  std::ifstream in(path);
  if (!in) {
    error = "cannot read config file " + path;
    return false;
  }
  const auto j = nlohmann::json::parse(in, nullptr, false);
  if (!j.is_object()) {
    error = "config file " + path + " is not a JSON object";
    return false;
  }
  try {
    if (j.contains("host")) o.host = j.at("host").get<std::string>();
    if (j.contains("port")) o.port = j.at("port").get<int>();
    if (j.contains("db")) o.db = j.at("db").get<std::string>();
    if (j.contains("token_lifetime")) {
      o.tokenLifetime = std::chrono::seconds(j.at("token_lifetime").get<long long>());
    }
    if (j.contains("banners")) o.banners = j.at("banners").get<std::vector<std::string>>();
    if (j.contains("max_body")) o.maxBody = j.at("max_body").get<std::size_t>();
    if (j.contains("trusted_proxies")) {
      o.trustedProxies = j.at("trusted_proxies").get<std::vector<std::string>>();
    }
  } catch (const nlohmann::json::exception&) {
    error = "config file " + path + ": a value has the wrong type";
    return false;
  }
  if (o.port < 0 || o.port > 65535 || o.tokenLifetime.count() < 0) {
    error = "config file " + path + ": a value is out of range";
    return false;
  }
  return true;
}

}  // namespace

std::optional<ServerOptions> parseOptions(const std::vector<std::string>& args,
                                          std::string& error) {
  ServerOptions o;
  for (std::size_t i = 0; i + 1 < args.size(); ++i) {
    if (args[i] == "--config" && !applyConfigFile(args[i + 1], o, error)) return std::nullopt;
  }
  bool commandSeen = false;
  for (std::size_t i = 0; i < args.size(); ++i) {
    const std::string& a = args[i];
    if (a.rfind("--", 0) != 0) {
      if (!commandSeen && kCommands.contains(a)) {
        o.command = a;
        commandSeen = true;
      } else {
        o.commandArgs.push_back(a);
      }
      continue;
    }
    if (a == "--help" || a == "-h") {
      o.command = "help";
      continue;
    }
    if (i + 1 >= args.size()) {
      error = "option " + a + " needs a value";
      return std::nullopt;
    }
    const std::string& v = args[++i];
    long long n = 0;
    if (a == "--config") {
      // already applied
    } else if (a == "--host") {
      o.host = v;
    } else if (a == "--port") {
      if (!toNumber(v, 0, 65535, n)) return error = "bad --port " + v, std::nullopt;
      o.port = static_cast<int>(n);
    } else if (a == "--db") {
      o.db = v;
    } else if (a == "--token-lifetime") {
      if (!toNumber(v, 0, 10LL * 365 * 24 * 3600, n)) {
        return error = "bad --token-lifetime " + v, std::nullopt;
      }
      o.tokenLifetime = std::chrono::seconds(n);
    } else if (a == "--banner") {
      o.banners.push_back(v);
    } else if (a == "--max-body") {
      if (!toNumber(v, 1024, 64LL * 1024 * 1024, n))
        return error = "bad --max-body " + v, std::nullopt;
      o.maxBody = static_cast<std::size_t>(n);
    } else if (a == "--login-free-failures") {
      if (!toNumber(v, 0, 1000, n)) return error = "bad --login-free-failures " + v, std::nullopt;
      o.loginFreeFailures = static_cast<int>(n);
    } else if (a == "--login-first-wait") {
      if (!toNumber(v, 1, 86400, n)) return error = "bad --login-first-wait " + v, std::nullopt;
      o.loginFirstWait = std::chrono::seconds(n);
      if (o.loginMaxWait < o.loginFirstWait) o.loginMaxWait = o.loginFirstWait;
    } else if (a == "--trusted-proxy") {
      o.trustedProxies.push_back(v);
    } else if (a == "--email") {
      o.email = v;
    } else if (a == "--phone") {
      o.phone = v;
    } else {
      error = "unknown option " + a;
      return std::nullopt;
    }
  }
  return o;
}

const char* usageText() {
  return R"(usage: polarune-account-server [serve] [options]
       polarune-account-server --db DB list-users
       polarune-account-server --db DB grant|revoke USER
       polarune-account-server --db DB add-user NAME [--email E] [--phone P] < password

serve (the default) answers the account endpoints under /m/api/.
  --host H                 address to bind (default 127.0.0.1, loopback only)
  --port N                 port (default 8787; 0 picks a free one)
  --db DB                  a SQLite file (default polarune-accounts.db) or a
                           postgresql:// URI for several servers on one database
  --config FILE            JSON file with host, port, db, token_lifetime, banners, max_body,
                           trusted_proxies
  --token-lifetime S       seconds a login token stays valid (default 2592000, 30 days)
  --banner URL             a banner image address; repeat for several (default: the
                           server's own three pictures, /banners/1.png to /banners/3.png)
  --max-body BYTES         largest request body accepted (default 262144)
  --login-free-failures N  failed logins per account before waits begin (default 5)
  --login-first-wait S     first wait in seconds; it doubles per failure, up to 300
  --trusted-proxy ADDR     a reverse proxy's address; from it, the client address is read
                           from X-Forwarded-For (repeat for several)
The first line on standard output is "listening on http://HOST:PORT".

USER is a user name, phone number or e-mail. grant sets the advanced permission
(control = 1), revoke clears it. add-user reads the password from the first line of
standard input.
)";
}

}  // namespace account
