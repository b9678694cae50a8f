#pragma once
// The one client of the account server. Every call is an HTTP POST of a JSON object to the
// server's base URL followed by an endpoint path ("/m/api/login", ...), answered with the
// envelope {"code", "data", "msg"}.
//
// Base URL: the preference-store key "KServerUrl" (scheme, host and optional port, e.g.
// "http://accounts.example.com:8787"). Without it the reference server on this machine is
// used, "http://127.0.0.1:8787", and that default is written under the key so it can be
// found and edited: in the settings file ~/.config/polarune/polarune.ini (or
// $XDG_CONFIG_HOME/polarune/polarune.ini), section [General], line
//   KServerUrl=http://127.0.0.1:8787
// Change it while polarune is not running; it is read for every request.
#include <chrono>
#include <functional>
#include <optional>
#include <string>

#include <nlohmann/json.hpp>

class QNetworkAccessManager;
class QObject;

namespace polarune::app {

class Request {
 public:
  using Json = nlohmann::ordered_json;
  // The response's "data": its value (possibly null), or nullopt when the key is missing.
  using Success = std::function<void(const std::optional<Json>& data)>;
  using Failure = std::function<void(const std::string& message)>;

  static constexpr const char* kBaseUrlKey = "KServerUrl";
  static constexpr const char* kDefaultBaseUrl = "http://127.0.0.1:8787";
  static constexpr std::chrono::milliseconds kDefaultTimeout{10000};

  // Every construction returns the same instance.
  static Request& instance();

  // Sends params (an object) to the endpoint with the fields every request carries added
  // ("version", "build", "dev_version", "serial_number", "platform", after the caller's own
  // keys; the caller's object is left as it was). Returns at once. Later, on the UI thread,
  // exactly one of the callbacks runs, or none: a body that is not JSON, or JSON other than
  // an object, is dropped, and so is an answer that comes after the time limit.
  //   - transport error, HTTP status outside 200..299, or no answer in time: onFailure with
  //     a description;
  //   - "code" is the number 0: onSuccess with "data";
  //   - any other object: onFailure with "msg".
  // context owns the callbacks: once it is destroyed neither runs, so a callback may use the
  // widget that sent the request without checking it still exists. Pass nullptr only for an
  // outcome that must be applied whatever happened to the sender meanwhile.
  // The header "token" carries the loaded user's token.
  void post(QObject* context, const std::string& endpoint, Json params, Success onSuccess,
            Failure onFailure);

  // The server's base URL from the preference store, without a trailing slash.
  std::string baseUrl();

  // The limit for one whole exchange (10 s); tests shorten it.
  void setTimeout(std::chrono::milliseconds limit) { timeout_ = limit; }
  std::chrono::milliseconds timeout() const { return timeout_; }

  // Exchanges sent and not yet ended (answered, failed or timed out).
  int outstanding() const { return outstanding_; }
  // Runs after each exchange has ended and its callback (if any) has run.
  void setEndedHook(std::function<void()> hook) { endedHook_ = std::move(hook); }

  // Makes the network client for one exchange; Request deletes it when the exchange ends.
  // By default a new QNetworkAccessManager. A harness that answers without a socket (the
  // fuzz target of answer bodies) puts its own in; an empty function restores the default.
  using ClientFactory = std::function<QNetworkAccessManager*()>;
  void setClientFactory(ClientFactory make) { makeClient_ = std::move(make); }

 private:
  Request() = default;
  void ended();

  std::chrono::milliseconds timeout_ = kDefaultTimeout;
  int outstanding_ = 0;
  std::function<void()> endedHook_;
  ClientFactory makeClient_;
};

}  // namespace polarune::app
