/*
 * Builds one ServerOptions value from defaults, config files and command-line words, the later of
 * these overriding the earlier. parseOptions walks the arguments twice: first to apply the config
 * files, then to apply everything else on top. Numbers from either source go through one table of
 * ranges, and public addresses through one check, so both sources meet the same limits. A failure
 * stops the parse with a one-line message in error, and the partly filled options are dropped.
 */
#include "server_options.h"

#include <polarune/bounded_json.h>
#include <charconv>
#include <fstream>
#include <functional>
#include <iterator>
#include <nlohmann/json.hpp>
#include <set>

namespace account {

namespace {

// Only these words select a command; parseOptions keeps any other free word as an argument.
const std::set<std::string> kCommands = {"serve",  "list-users", "grant",
                                         "revoke", "add-user",   "help"};

// A whole number within its range, given as text (command line) or a JSON number (file).
struct NumberOption {
  const char* name;  // the file key; the flag is "--" with '_' as '-'
  long long min;
  long long max;
  // Called after the range check, so the narrowing casts in the table below cannot lose digits.
  std::function<void(ServerOptions&, long long)> apply;
};

// One table for both sources, so a value refused on the command line is refused in a file
// too, with the same line.
const std::vector<NumberOption>& numberOptions() {
  static const std::vector<NumberOption> table = {
      {"port", 0, 65535, [](ServerOptions& o, long long n) { o.port = static_cast<int>(n); }},
      {"token_lifetime", 0, 10LL * 365 * 24 * 3600,
       [](ServerOptions& o, long long n) { o.tokenLifetime = std::chrono::seconds(n); }},
      {"max_body", 1024, 64LL * 1024 * 1024,
       [](ServerOptions& o, long long n) { o.maxBody = static_cast<std::size_t>(n); }},
      {"login_free_failures", 0, 1000,
       [](ServerOptions& o, long long n) { o.loginFreeFailures = static_cast<int>(n); }},
      {"login_first_wait", 1, 86400,
       [](ServerOptions& o, long long n) {
         o.loginFirstWait = std::chrono::seconds(n);
         // Keeps the longest wait from falling below the first: with the default maximum of 300, a
         // first wait of 600 raises it to 600.
         if (o.loginMaxWait < o.loginFirstWait) o.loginMaxWait = o.loginFirstWait;
       }},
      {"max_connections", 16, 4096,
       [](ServerOptions& o, long long n) { o.maxConnections = static_cast<int>(n); }},
  };
  return table;
}

std::string flagOf(const std::string& key) {
  std::string flag = "--" + key;
  for (char& c : flag) {
    if (c == '_') c = '-';
  }
  return flag;
}

const NumberOption* numberOption(const std::string& key) {
  for (const auto& option : numberOptions()) {
    if (key == option.name) return &option;
  }
  return nullptr;
}

bool setNumber(const NumberOption& option, const std::string& text, ServerOptions& o,
               std::string& error) {
  long long n = 0;
  const char* end = text.data() + text.size();
  const auto [p, ec] = std::from_chars(text.data(), end, n);
  // from_chars stops at the first character it cannot use, so "80x" leaves p short of end and is
  // refused; an empty text or a number beyond long long sets ec. The options are left untouched in
  // each of these cases.
  if (ec != std::errc() || p != end || n < option.min || n > option.max) {
    error = "bad " + flagOf(option.name) + " " + text + ": expected a whole number from " +
            std::to_string(option.min) + " to " + std::to_string(option.max);
    return false;
  }
  option.apply(o, n);
  return true;
}

// The address the default banners are named under: http or https, a host, no blanks.
bool setPublicUrl(const std::string& url, ServerOptions& o, std::string& error) {
  const bool schemeOk = url.rfind("http://", 0) == 0 || url.rfind("https://", 0) == 0;
  const bool hostOk = url.size() > url.find("//") + 2;
  bool clean = true;
  // Unsigned, because bytes above 0x7f would be negative in a signed char and fail the comparison
  // with 0x20.
  for (unsigned char c : url) clean = clean && c > 0x20 && c != 0x7f;
  if (!schemeOk || !hostOk || !clean) {
    error = "bad --public-url " + url + ": expected an http:// or https:// address";
    return false;
  }
  o.publicUrl = url;
  while (o.publicUrl.back() == '/') o.publicUrl.pop_back();
  return true;
}

// Keys are applied as they are met, so the options can be half changed when this returns false;
// parseOptions then discards them. A key that no branch knows is passed over without an error.
bool applyConfigFile(const std::string& path, ServerOptions& o, std::string& error) {
  std::ifstream in(path);
  if (!in) {
    error = "cannot read config file " + path;
    return false;
  }
  const std::string text{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  const auto j = polarune::json::parseBounded(text);
  if (!j.is_object()) {
    error = "config file " + path + " is not a JSON object";
    return false;
  }
  for (auto it = j.begin(); it != j.end(); ++it) {
    const std::string key = it.key();
    const nlohmann::json& value = it.value();
    const std::string where = "config file " + path + ": ";
    auto wrongType = [&](const char* kind) {
      error = where + "\"" + key + "\" must be " + kind;
      return false;
    };
    if (const NumberOption* option = numberOption(key)) {
      // Checked as the number's text, as a typed one is: a value too large for any integer
      // type, or with a fraction, is refused rather than wrapped or cut.
      if (!value.is_number()) return wrongType("a whole number");
      // dump() writes 8080 as "8080" but 8080.0 as "8080.0", so a float is refused even when its
      // fraction is zero. The message from setNumber names only the flag, hence the file prefix
      // put in front.
      if (!setNumber(*option, value.dump(), o, error)) {
        error = where + error;
        return false;
      }
    } else if (key == "host" || key == "db" || key == "public_url") {
      if (!value.is_string()) return wrongType("a text");
      const std::string v = value.get<std::string>();
      if (key == "host") o.host = v;
      if (key == "db") o.db = v;
      if (key == "public_url" && !setPublicUrl(v, o, error)) {
        error = where + error;
        return false;
      }
    } else if (key == "banners" || key == "trusted_proxies") {
      if (!value.is_array()) return wrongType("a list of texts");
      // Collected aside first, so a wrong item leaves the old list whole; a good list replaces it
      // entirely.
      std::vector<std::string> texts;
      for (const auto& item : value) {
        if (!item.is_string()) return wrongType("a list of texts");
        texts.push_back(item.get<std::string>());
      }
      (key == "banners" ? o.banners : o.trustedProxies) = std::move(texts);
    }
  }
  return true;
}

}  // namespace

std::optional<ServerOptions> parseOptions(const std::vector<std::string>& args,
                                          std::string& error) {
  ServerOptions o;
  // Running ahead of the main loop lets a typed option win even when it stands before --config.
  // Several files apply in order, later ones over earlier. A --config with no value after it is
  // left for the main loop to refuse.
  for (std::size_t i = 0; i + 1 < args.size(); ++i) {
    if (args[i] == "--config" && !applyConfigFile(args[i + 1], o, error)) return std::nullopt;
  }
  bool commandSeen = false;
  for (std::size_t i = 0; i < args.size(); ++i) {
    const std::string& a = args[i];
    if (a.rfind("--", 0) != 0) {
      // In "--db x.db grant alice", x.db is consumed with its option, grant becomes the command
      // and alice an argument. Once a command is set, a word such as "serve" is an argument too.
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
    // Stepping i here keeps the value from being read as a word or option of its own, even when it
    // begins with "--".
    const std::string& v = args[++i];
    std::string key = a.substr(2);
    for (char& c : key) {
      if (c == '-') c = '_';
    }
    if (a == "--config") {
      // already applied
    } else if (const NumberOption* option = numberOption(key)) {
      if (!setNumber(*option, v, o, error)) return std::nullopt;
    } else if (a == "--host") {
      o.host = v;
    } else if (a == "--db") {
      o.db = v;
    } else if (a == "--public-url") {
      if (!setPublicUrl(v, o, error)) return std::nullopt;
    } else if (a == "--banner") {
      // Each occurrence appends, after the entries of a config file if it gave any.
      o.banners.push_back(v);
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

// The numbers are written out by hand and have to follow ServerOptions and the option table:
// 2592000 is 30 * 24 * 3600, 262144 is 256 * 1024.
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
                           trusted_proxies, public_url, login_free_failures,
                           login_first_wait, max_connections
  --token-lifetime S       seconds a login token stays valid (default 2592000, 30 days)
  --banner URL             a banner image address; repeat for several (default: the
                           server's own three pictures, /banners/1.png to /banners/3.png)
  --public-url URL         the address clients reach this server at, for the default
                           banner addresses (default: http://HOST:PORT as listened on)
  --max-body BYTES         largest request body accepted (default 262144)
  --max-connections N      connections open at once (default 1024); more wait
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
