// The account endpoints under /m/api/ and the placeholder picture. Every endpoint answers
// HTTP 200 with the envelope {"code", "data", "msg"}: code 0 on success; otherwise a
// non-zero code (400 bad request, 401 not logged in, 403 wrong credentials, 404 nothing
// stored, 409 already registered, 429 too many failed logins, 500 internal) and a message
// the app shows as it stands.
#pragma once

#include <mutex>
#include <nlohmann/json.hpp>

#include "database.h"
#include "http_exchange.h"
#include "login_throttle.h"
#include "server_options.h"

namespace account {

class AccountApi {
 public:
  AccountApi(Database& db, const ServerOptions& options);

  // The answer to a whole request (its body already read within the limit). Safe to call
  // from several threads at once.
  HttpResponse handle(const HttpRequest& req);
  // True for the requests that check or make a password hash (register, login).
  static bool hashesPassword(const HttpRequest& req);
  // The envelope for a refusal of the HTTP layer or the router: 400, 404 or 413.
  static HttpResponse refusal(int status);

 private:
  using Handler = void (AccountApi::*)(const HttpRequest&, const nlohmann::ordered_json&,
                                       HttpResponse&);
  // Parses the body and runs the handler, answering every refusal with its envelope.
  void serve(const char* path, Handler handler, const HttpRequest& req, HttpResponse& res);

  void login(const HttpRequest& req, const nlohmann::ordered_json& body, HttpResponse& res);
  void registerUser(const HttpRequest& req, const nlohmann::ordered_json& body, HttpResponse& res);
  void userInfo(const HttpRequest& req, const nlohmann::ordered_json& body, HttpResponse& res);
  void uploadConfig(const HttpRequest& req, const nlohmann::ordered_json& body, HttpResponse& res);
  void downloadConfig(const HttpRequest& req, const nlohmann::ordered_json& body,
                      HttpResponse& res);
  void swiperImages(const HttpRequest& req, const nlohmann::ordered_json& body, HttpResponse& res);

  // The user the "token" header belongs to; throws a 401 refusal otherwise.
  UserRow authenticated(const HttpRequest& req);

  Database& db_;
  const ServerOptions& options_;
  LoginThrottle accountThrottle_;
  LoginThrottle addressThrottle_;
  // Names that belong to nobody are counted under a keyed digest, never in clear.
  std::string nameKey_;
  // A login for a name nobody has checks its password against this, so that it takes as
  // long as one for an existing account. Made at the first such login.
  std::once_flag dummyHashMade_;
  std::string dummyHash_;
  std::string placeholder_;
};

}  // namespace account
