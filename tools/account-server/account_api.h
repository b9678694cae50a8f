// The account endpoints under /m/api/ and the placeholder picture. Every endpoint answers
// HTTP 200 with the envelope {"code", "data", "msg"}: code 0 on success; otherwise a
// non-zero code (400 bad request, 401 not logged in, 403 wrong credentials, 404 nothing
// stored, 409 already registered, 429 too many failed logins, 500 internal) and a message
// the app shows as it stands.
#pragma once

#include <httplib.h>

#include <mutex>
#include <nlohmann/json.hpp>

#include "database.h"
#include "login_throttle.h"
#include "server_options.h"

namespace account {

class AccountApi {
 public:
  AccountApi(Database& db, const ServerOptions& options);
  void install(httplib::Server& server);

 private:
  using Handler = void (AccountApi::*)(const httplib::Request&, const nlohmann::ordered_json&,
                                       httplib::Response&);
  // Reads the body (at most the configured size), parses it and runs the handler, answering
  // every refusal with its envelope.
  void serve(const char* path, Handler handler, const httplib::Request& req, httplib::Response& res,
             const httplib::ContentReader& reader);

  void login(const httplib::Request& req, const nlohmann::ordered_json& body,
             httplib::Response& res);
  void registerUser(const httplib::Request& req, const nlohmann::ordered_json& body,
                    httplib::Response& res);
  void userInfo(const httplib::Request& req, const nlohmann::ordered_json& body,
                httplib::Response& res);
  void uploadConfig(const httplib::Request& req, const nlohmann::ordered_json& body,
                    httplib::Response& res);
  void downloadConfig(const httplib::Request& req, const nlohmann::ordered_json& body,
                      httplib::Response& res);
  void swiperImages(const httplib::Request& req, const nlohmann::ordered_json& body,
                    httplib::Response& res);

  // The user the "token" header belongs to; throws a 401 refusal otherwise.
  UserRow authenticated(const httplib::Request& req);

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
