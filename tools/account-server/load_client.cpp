// polarune-account-load: drives account servers with many clients at once and reports
// throughput, latency per endpoint and errors. Each client registers its own user, then
// loops over login, user info, upload and download, sending its requests to the given
// servers in turn, so a token issued by one server is used on the others. At the end every
// user's stored settings must equal the last settings that user uploaded.
//
//   polarune-account-load --server 127.0.0.1:8787 [--server HOST:PORT ...]
//                         [--clients 16] [--rounds 50] [--seconds 60] [--login-every 10]
//                         [--idle 0]
//
// --idle N keeps N further connections open to every server for the whole run, half of
// them silent and half sending a request one header line every 2 s, never finishing it:
// the clients' latencies then show what idle and slow connections cost everyone else.
#include <arpa/inet.h>
#include <httplib.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <polarune/bounded_json.h>
#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <map>
#include <memory>
#include <mutex>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <thread>
#include <vector>

namespace {

using json = nlohmann::ordered_json;
using Clock = std::chrono::steady_clock;

// Defaults for a run; parse() overwrites them. The clients keep a reference to the one instance in
// main(), so it has to outlive them.
struct Options {
  std::vector<std::pair<std::string, int>> servers;
  int clients = 16;
  int rounds = 50;
  int seconds = 60;
  int loginEvery = 10;
  int idle = 0;
};

// Totals over all clients. Each LoadClient gathers its own figures without locking while it runs,
// and merge() adds them here afterwards.
struct Tally {
  std::map<std::string, std::vector<double>> millis;  // per endpoint
  std::map<std::string, int> errors;
  std::vector<std::string> firstErrors;
  int mismatches = 0;
};

// Connections that hold a server without finishing a request; any the server closes are
// opened again, so the count stays up until the object goes.
class IdleConnections {
 public:
  // inet_pton takes numeric IPv4 only, so a host name is not resolved here. The sockets are opened
  // before the thread starts, because from then on that thread is the one changing fds_.
  IdleConnections(const std::string& host, int port, int count) {
    address_.sin_family = AF_INET;
    address_.sin_port = htons(static_cast<std::uint16_t>(port));
    inet_pton(AF_INET, host.c_str(), &address_.sin_addr);
    fds_.assign(static_cast<std::size_t>(count), -1);
    for (std::size_t i = 0; i < fds_.size(); ++i) open(i);
    thread_ = std::thread([this] { run(); });
  }
  // The thread must be joined before the descriptors are closed, since it may still be polling or
  // replacing them.
  ~IdleConnections() {
    stop();
    for (int fd : fds_) {
      if (fd >= 0) ::close(fd);
    }
  }
  // Stops holding; the connections stay open until the object goes.
  void stop() {
    // The exchange lets only the first call join, so the destructor can follow an explicit stop().
    if (!stop_.exchange(true)) thread_.join();
  }
  // Counts the slots that hold a descriptor. Call it after stop(): fds_ has no lock and the thread
  // writes to it.
  int open() const {
    int n = 0;
    for (int fd : fds_) n += fd >= 0;
    return n;
  }
  int reopened() const { return reopened_; }

 private:
  void open(std::size_t i) {
    const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd >= 0 && ::connect(fd, reinterpret_cast<sockaddr*>(&address_), sizeof address_) == 0) {
      fds_[i] = fd;
      // Odd slots become the slow senders. The text lacks the blank line that ends a header block,
      // so the request stays incomplete; with a count of 5, slots 1 and 3 send and 0, 2 and 4 stay
      // silent.
      if (i % 2) send(i, "POST /m/api/user_info HTTP/1.1\r\nHost: load\r\n");
    } else if (fd >= 0) {
      ::close(fd);
    }
  }
  void send(std::size_t i, const std::string& text) {
    // MSG_NOSIGNAL turns a write to a connection the peer has closed into an error instead of a
    // SIGPIPE that would end the program. The slot is then marked -1, and run() opens it again on
    // its next pass.
    if (::send(fds_[i], text.data(), text.size(), MSG_NOSIGNAL) < 0) {
      ::close(fds_[i]);
      fds_[i] = -1;
    }
  }
  void run() {
    auto nextLine = Clock::now() + std::chrono::seconds(2);
    while (!stop_) {
      std::vector<pollfd> polls;
      // Empty slots are added too, so polls[i] and fds_[i] stay the same connection; poll() skips
      // negative descriptors. Its 100 ms limit also bounds how long stop() waits for the loop to
      // notice.
      for (int fd : fds_) polls.push_back({fd, POLLIN, 0});
      ::poll(polls.data(), polls.size(), 100);
      for (std::size_t i = 0; i < fds_.size(); ++i) {
        // The server answered (a timeout) or closed: open a fresh one in its place.
        if (fds_[i] < 0 || polls[i].revents != 0) {
          if (fds_[i] >= 0) ::close(fds_[i]);
          fds_[i] = -1;
          open(i);
          ++reopened_;
        }
      }
      if (Clock::now() >= nextLine) {
        // Starts at 1 in steps of 2 to reach the same odd slots that open() gave a request head.
        for (std::size_t i = 1; i < fds_.size(); i += 2) {
          if (fds_[i] >= 0) send(i, "X-Slow: 1\r\n");
        }
        // Counted from the previous due time rather than from now, so delays in the loop do not
        // stretch the 2 s rhythm.
        nextLine += std::chrono::seconds(2);
      }
    }
  }

  sockaddr_in address_{};
  std::vector<int> fds_;
  std::atomic<bool> stop_{false};
  std::atomic<int> reopened_{0};
  std::thread thread_;
};

// Takes the body by value, so the caller's object stays without these fields; run() relies on that
// when it keeps its settings for the later comparison.
json withCommonFields(json body) {
  body["version"] = "1.0.0";
  body["build"] = "load";
  body["dev_version"] = 0;
  body["serial_number"] = "load-test";
  body["platform"] = "Linux";
  return body;
}

// One simulated user. run() goes on a thread of its own; verify() and merge() follow once that
// thread has been joined, as they read what it wrote without locking it.
class LoadClient {
 public:
  LoadClient(const Options& o, int index, const std::string& runId, Tally& tally)
      : options_(o), index_(index), tally_(tally) {
    for (const auto& [host, port] : o.servers) {
      clients_.push_back(std::make_unique<httplib::Client>(host, port));
      clients_.back()->set_keep_alive(true);
      clients_.back()->set_tcp_nodelay(true);
      // A request left unanswered gives up after 60 s without data, so a client can run past the
      // deadline, which is checked only between rounds.
      clients_.back()->set_read_timeout(60, 0);
    }
    name_ = "load-" + runId + "-" + std::to_string(index);
  }

  // A failed registration or login ends this client's run, as later calls need the token; a
  // failure of another call is recorded and the loop goes on.
  void run(Clock::time_point deadline) {
    if (!call("register", {{"userName", name_},
                           {"email", ""},
                           {"phoneNumber", ""},
                           {"password", "load-password"}})) {
      return;
    }
    for (int round = 0; round < options_.rounds && Clock::now() < deadline; ++round) {
      // Round 0 always logs in, so token_ is set before the first user_info. With 10, rounds 0,
      // 10, 20 and so on log in again; parse() keeps the divisor at 1 or more.
      if (round % options_.loginEvery == 0) {
        auto user = call("login", {{"username", name_}, {"password", "load-password"}});
        if (!user) return;
        token_ = (*user)["token"].get<std::string>();
      }
      call("user_info", json::object());
      // Every round uploads different content, so an older stored copy shows up in verify(). Round
      // 13 gives "en", round 13 and customTempers [[33,40],[50,60]].
      json settings = {{"langCode", round % 2 ? "en" : "zh"},
                       {"client", index_},
                       {"round", round},
                       {"customTempers", {{30 + round % 10, 40}, {50, 60}}}};
      if (call("upload_config", settings)) lastUpload_ = settings;
      auto down = call("download_config", json::object());
      (void)down;
    }
  }

  // Compares the stored settings with the last upload that succeeded.
  void verify() {
    // A client without a successful upload has nothing to compare and is not counted as a
    // mismatch.
    if (lastUpload_.is_null() || token_.empty()) return;
    auto down = call("download_config", json::object(), false);
    // The data has to be a string holding the settings as JSON text. They are compared without the
    // common fields sent along, so a server that stored those too would count as differing.
    if (!down || !down->is_string() ||
        polarune::json::parseBounded<json>(down->get<std::string>()) != lastUpload_) {
      std::lock_guard lock(mutex_);
      ++tally_.mismatches;
    }
  }

  void merge() {
    std::lock_guard lock(mutex_);
    for (auto& [k, v] : millis_) {
      auto& all = tally_.millis[k];
      all.insert(all.end(), v.begin(), v.end());
    }
    for (auto& [k, n] : errors_) tally_.errors[k] += n;
    for (auto& e : firstErrors_) {
      // Each client keeps at most 2 messages and the total at most 5, so a broken server does not
      // flood the report.
      if (tally_.firstErrors.size() < 5) tally_.firstErrors.push_back(e);
    }
  }

  static std::mutex mutex_;

 private:
  // Sends one request to the next server in turn; the data on success.
  std::optional<json> call(const std::string& endpoint, json body, bool measured = true) {
    // With three servers, successive requests go to 0, 1, 2, 0. The counter covers all endpoints,
    // which is how a token reaches servers that did not issue it.
    httplib::Client& client = *clients_[next_++ % clients_.size()];
    httplib::Headers headers;
    if (!token_.empty()) headers.emplace("token", token_);
    const auto start = Clock::now();
    auto res = client.Post("/m/api/" + endpoint, headers, withCommonFields(std::move(body)).dump(),
                           "application/json; charset=utf-8");
    const double ms = std::chrono::duration<double, std::milli>(Clock::now() - start).count();
    // Requests that failed are timed as well; verify() passes false to keep its downloads out of
    // the latencies and the request total.
    if (measured) millis_[endpoint].push_back(ms);
    std::string problem;
    std::optional<json> data;
    if (!res) {
      problem = "no answer (" + httplib::to_string(res.error()) + ")";
    } else {
      const json envelope = polarune::json::parseBounded<json>(res->body);
      // Success is judged by the envelope, not the HTTP status; a missing code reads as -1 and
      // fails. A missing data field still gives an engaged optional holding null, so callers see
      // success.
      if (envelope.is_object() && envelope.value("code", -1) == 0) {
        data = envelope.value("data", json());
      } else {
        problem = res->body.substr(0, 200);
      }
    }
    if (!problem.empty()) {
      ++errors_[endpoint];
      if (firstErrors_.size() < 2) firstErrors_.push_back(endpoint + ": " + problem);
    }
    return data;
  }

  const Options& options_;
  int index_;
  Tally& tally_;
  std::vector<std::unique_ptr<httplib::Client>> clients_;
  std::size_t next_ = 0;
  std::string name_;
  std::string token_;
  // Null until an upload succeeds; a failed one leaves the previous settings in place.
  json lastUpload_;
  std::map<std::string, std::vector<double>> millis_;
  std::map<std::string, int> errors_;
  std::vector<std::string> firstErrors_;
};
std::mutex LoadClient::mutex_;

// Picks the nearest rank from a sorted copy, without interpolating. For 100 values, 0.99 gives
// 98.01 + 0.5, cut to index 98.
double percentile(std::vector<double> v, double p) {
  if (v.empty()) return 0;
  std::sort(v.begin(), v.end());
  const auto i = static_cast<std::size_t>(p * static_cast<double>(v.size() - 1) + 0.5);
  return v[std::min(i, v.size() - 1)];
}

bool parse(int argc, char** argv, Options& o) {
  for (int i = 1; i + 1 < argc; i += 2) {
    const std::string a = argv[i];
    const std::string v = argv[i + 1];
    try {
      if (a == "--server") {
        const auto colon = v.rfind(':');
        if (colon == std::string::npos) return false;
        o.servers.emplace_back(v.substr(0, colon), std::stoi(v.substr(colon + 1)));
      } else if (a == "--clients") {
        o.clients = std::stoi(v);
      } else if (a == "--rounds") {
        o.rounds = std::stoi(v);
      } else if (a == "--seconds") {
        o.seconds = std::stoi(v);
      } else if (a == "--idle") {
        o.idle = std::max(0, std::stoi(v));
      } else if (a == "--login-every") {
        o.loginEvery = std::max(1, std::stoi(v));
      } else {
        return false;
      }
    } catch (const std::exception&) {
      return false;
    }
  }
  // argc counts the program name, so it is odd when every option has its value; a last option
  // without one is skipped by the loop and rejected here.
  return argc % 2 == 1 && !o.servers.empty() && o.clients > 0 && o.rounds > 0 && o.seconds > 0;
}

}  // namespace

int main(int argc, char** argv) {
  Options o;
  if (!parse(argc, argv, o)) {
    std::fprintf(stderr,
                 "usage: polarune-account-load --server HOST:PORT [--server HOST:PORT ...]\n"
                 "       [--clients N] [--rounds N] [--seconds S] [--login-every N] [--idle N]\n");
    return 2;
  }
  // The start time in milliseconds goes into the user names, so a new run does not try to register
  // the names of an earlier one.
  const std::string runId = std::to_string(std::chrono::duration_cast<std::chrono::milliseconds>(
                                               std::chrono::system_clock::now().time_since_epoch())
                                               .count());
  // Opened before the clients start, so the held connections weigh on their requests from the
  // first one.
  std::vector<std::unique_ptr<IdleConnections>> idle;
  for (const auto& [host, port] : o.servers) {
    if (o.idle > 0) idle.push_back(std::make_unique<IdleConnections>(host, port, o.idle));
  }
  Tally tally;
  std::vector<std::unique_ptr<LoadClient>> clients;
  for (int i = 0; i < o.clients; ++i) {
    clients.push_back(std::make_unique<LoadClient>(o, i, runId, tally));
  }
  const auto start = Clock::now();
  const auto deadline = start + std::chrono::seconds(o.seconds);
  std::vector<std::thread> threads;
  // c refers to the vector's element, so the captured reference stays good only while clients is
  // not resized before the joins.
  for (auto& c : clients) threads.emplace_back([&c, deadline] { c->run(deadline); });
  for (auto& t : threads) t.join();
  // Taken before verify(), so the final check does not lower the reported rate.
  const double elapsed = std::chrono::duration<double>(Clock::now() - start).count();
  for (const auto& held : idle) {
    held->stop();
    std::printf("idle connections: %d open at the end, %d opened again during the run\n",
                held->open(), held->reopened());
  }
  idle.clear();
  for (auto& c : clients) {
    c->verify();
    c->merge();
  }

  std::size_t total = 0;
  int errors = 0;
  for (const auto& [k, v] : tally.millis) total += v.size();
  for (const auto& [k, n] : tally.errors) errors += n;
  std::printf("servers %zu, clients %d, %.1f s, %zu requests, %.0f req/s, %d errors\n",
              o.servers.size(), o.clients, elapsed, total, static_cast<double>(total) / elapsed,
              errors);
  std::printf("%-16s %8s %10s %10s %7s\n", "endpoint", "requests", "p50 ms", "p99 ms", "errors");
  for (const auto& [k, v] : tally.millis) {
    // operator[] adds a zero for an endpoint without errors.
    std::printf("%-16s %8zu %10.1f %10.1f %7d\n", k.c_str(), v.size(), percentile(v, 0.5),
                percentile(v, 0.99), tally.errors[k]);
  }
  for (const auto& e : tally.firstErrors) std::printf("error: %s\n", e.c_str());
  std::printf("settings check: %d of %d users differ from their last upload\n", tally.mismatches,
              o.clients);
  return errors == 0 && tally.mismatches == 0 ? 0 : 1;
}
