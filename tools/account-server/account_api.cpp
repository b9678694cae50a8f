#include "account_api.h"

#include <algorithm>
#include <cstdio>
#include <exception>
#include <nlohmann/json.hpp>
#include <string_view>

#include "banner_pictures.h"
#include "client_address.h"
#include "credentials.h"
#include "placeholder_png.h"
#include "request_fields.h"

namespace account {

namespace {

using json = nlohmann::ordered_json;

// A refusal with its envelope code.
struct ApiError {
  int code;
  std::string message;
};

// The grey picture the default banner address used to name; kept for addresses that still do.
constexpr const char* kPlaceholderPath = "/840x150.png";
// The default banners: /banners/1.png and on.
constexpr const char* kBannerPrefix = "/banners/";
constexpr const char* kJsonType = "application/json; charset=utf-8";
constexpr const char* kLoginPath = "/m/api/login";
constexpr const char* kRegisterPath = "/m/api/register";

void reply(HttpResponse& res, int code, const json& data, const std::string& msg) {
  json envelope = {{"code", code}, {"data", data}, {"msg", msg}};
  res.status = 200;
  res.contentType = kJsonType;
  res.body = envelope.dump(-1, ' ', false, json::error_handler_t::replace);
}

json userJson(const UserRow& u, const std::string& token) {
  return json{{"id", u.id},         {"device_id", u.deviceId ? json(*u.deviceId) : json(nullptr)},
              {"type", u.type},     {"user_name", u.userName},
              {"phone", u.phone},   {"email", u.email},
              {"status", u.status}, {"create_time", u.createTime},
              {"token", token},     {"control", u.control}};
}

LoginThrottle::Policy accountPolicy(const ServerOptions& o) {
  return {o.loginFreeFailures, o.loginFirstWait, o.loginMaxWait, 100000};
}

// Many users can share one address (a NAT, an office), so an address gets more room.
LoginThrottle::Policy addressPolicy(const ServerOptions& o) {
  return {std::max(20, o.loginFreeFailures * 4), o.loginFirstWait, o.loginMaxWait, 100000};
}

std::string errorEnvelope(int status) {
  const std::string msg = status == 413   ? "the request body is too large"
                          : status == 404 ? "no such endpoint"
                                          : "bad request";
  return json{{"code", status}, {"data", nullptr}, {"msg", msg}}.dump();
}

// A multipart form is no JSON body: it is read like any other and then taken as empty.
bool isMultipartForm(const HttpRequest& req) {
  return req.header("Content-Type").rfind("multipart/form-data", 0) == 0;
}

std::string listeningUrl(const ServerOptions& o) {
  const std::string host = o.host.find(':') == std::string::npos ? o.host : "[" + o.host + "]";
  return "http://" + host + ":" + std::to_string(o.port);
}

}  // namespace

AccountApi::AccountApi(Database& db, const ServerOptions& options)
    : db_(db),
      options_(options),
      accountThrottle_(db, accountPolicy(options)),
      addressThrottle_(db, addressPolicy(options)),
      nameKey_(db.sharedSecret("login_name_key", newToken())),
      placeholder_(placeholderPng(840, 150, "840x150")) {}

HttpResponse AccountApi::refusal(int status) {
  return HttpResponse{status, kJsonType, errorEnvelope(status), false};
}

bool AccountApi::hashesPassword(const HttpRequest& req) {
  return req.method == "POST" && (req.path == kLoginPath || req.path == kRegisterPath);
}

HttpResponse AccountApi::handle(const HttpRequest& req) {
  struct Route {
    const char* path;
    Handler handler;
  };
  static constexpr Route kRoutes[] = {
      {kLoginPath, &AccountApi::login},
      {kRegisterPath, &AccountApi::registerUser},
      {"/m/api/user_info", &AccountApi::userInfo},
      {"/m/api/upload_config", &AccountApi::uploadConfig},
      {"/m/api/download_config", &AccountApi::downloadConfig},
      {"/m/api/swiper_images", &AccountApi::swiperImages},
  };
  HttpResponse res;
  try {
    if (req.method == "POST") {
      for (const auto& route : kRoutes) {
        if (req.path == route.path) {
          serve(route.path, route.handler, req, res);
          return res;
        }
      }
      return refusal(404);
    }
    if (req.method == "GET" || req.method == "HEAD") {
      if (req.path == kPlaceholderPath) return HttpResponse{200, "image/png", placeholder_, false};
      for (std::size_t i = 0; i < kBannerCount; ++i) {
        if (req.path == kBannerPrefix + std::to_string(i + 1) + ".png") {
          const std::string_view png = bannerPng(i);
          return HttpResponse{200, "image/png", std::string(png), false};
        }
      }
      return refusal(404);
    }
    // Bodies sent to paths without an endpoint were read as any other before their 404.
    if (req.method == "PUT" || req.method == "PATCH" || req.method == "DELETE") {
      return refusal(404);
    }
    return refusal(400);
  } catch (const std::exception& e) {
    std::printf("error on %s: %s\n", req.path.c_str(), e.what());
    std::fflush(stdout);
    reply(res, 500, nullptr, "internal server error");
  }
  return res;
}

void AccountApi::serve(const char* path, Handler handler, const HttpRequest& req,
                       HttpResponse& res) {
  static const std::string kNoBody;
  try {
    const json body = parseBodyObject(isMultipartForm(req) ? kNoBody : req.body);
    checkCommonFields(body);
    (this->*handler)(req, body, res);
  } catch (const FieldError& e) {
    reply(res, 400, nullptr, e.message);
  } catch (const ApiError& e) {
    reply(res, e.code, nullptr, e.message);
  } catch (const StorageUnavailable& e) {
    std::printf("error on %s: %s\n", path, e.what());
    std::fflush(stdout);
    reply(res, 500, nullptr, "the account database cannot be reached; please try again later");
  } catch (const std::exception& e) {
    std::printf("error on %s: %s\n", path, e.what());
    std::fflush(stdout);
    reply(res, 500, nullptr, "internal server error");
  }
}

UserRow AccountApi::authenticated(const HttpRequest& req) {
  const std::string token = req.header("token");
  if (token.empty()) throw ApiError{401, "please log in first"};
  auto user = db_.userForSession(tokenDigest(token), Database::Clock::now());
  if (!user) throw ApiError{401, "your login has expired or is not valid; please log in again"};
  return *user;
}

void AccountApi::login(const HttpRequest& req, const json& body, HttpResponse& res) {
  const std::string identifier = requireIdentifier(body, "username");
  const std::string password = requireText(body, "password");
  if (identifier.empty()) throw ApiError{400, "please enter a user name, phone number or e-mail"};
  if (password.empty()) throw ApiError{400, "please enter the password"};

  auto user = db_.findByIdentifier(identifier);
  // One account reached by name, phone or e-mail shares one failure count. A name nobody
  // has may be a password typed into the wrong field: it is counted under a keyed digest.
  const std::string accountKey =
      user ? "user:" + std::to_string(user->id) : "name:" + keyedDigest(identifier, nameKey_);
  const std::string client =
      clientAddress(req.remoteAddress, req.header("X-Forwarded-For"), options_.trustedProxies);
  const std::string addressKey = "address:" + client;
  // The attempt is counted against the account before the password is checked, in one
  // step with the check of the waits, so guesses for an account sent at once are held to
  // the same allowance as guesses in turn. The address is only checked then and counted
  // on a failure: many users behind one address log in at once, each with the right
  // password, and none of them must be held back by the others' logins in flight.
  const auto now = LoginThrottle::Clock::now();
  const auto wait = LoginThrottle::reserve(
      {{&accountThrottle_, accountKey, true}, {&addressThrottle_, addressKey, false}}, now);
  if (wait.count() > 0) {
    throw ApiError{
        429, "too many failed logins; try again in " + std::to_string(wait.count()) + " seconds"};
  }
  bool passwordRight = false;
  if (user) {
    passwordRight = verifyPassword(user->passwordHash, password);
  } else {
    std::call_once(dummyHashMade_, [this] { dummyHash_ = hashPassword(newToken()); });
    verifyPassword(dummyHash_, password);
  }
  if (!passwordRight) {
    addressThrottle_.recordFailure(addressKey, now);
    std::printf("login refused from %s\n", client.c_str());
    std::fflush(stdout);
    throw ApiError{403, "wrong user name, phone number, e-mail or password"};
  }
  accountThrottle_.recordSuccess(accountKey);

  const auto wallNow = Database::Clock::now();
  db_.removeExpiredSessions(wallNow);
  const std::string token = newToken();
  db_.addSession(tokenDigest(token), user->id, wallNow + options_.tokenLifetime);
  // A serial number that could not be an identifier is not kept (it is the same on every
  // backend that way); the login goes ahead.
  if (auto it = body.find("serial_number"); it != body.end() && !it->get<std::string>().empty() &&
                                            identifierProblem(it->get<std::string>()).empty()) {
    db_.setDeviceId(user->id, it->get<std::string>());
    user->deviceId = it->get<std::string>();
  }
  reply(res, 0, userJson(*user, token), "");
}

void AccountApi::registerUser(const HttpRequest&, const json& body, HttpResponse& res) {
  NewUser u;
  u.userName = requireIdentifier(body, "userName");
  u.email = requireIdentifier(body, "email");
  u.phone = requireIdentifier(body, "phoneNumber");
  const std::string password = requireText(body, "password");
  if (u.userName.empty() && u.email.empty() && u.phone.empty()) {
    throw ApiError{400, "please enter a user name, phone number or e-mail"};
  }
  if (password.empty()) throw ApiError{400, "please enter the password"};
  u.passwordHash = hashPassword(password);
  if (!db_.insertUser(u)) {
    throw ApiError{409, "this user name, phone number or e-mail is already registered"};
  }
  reply(res, 0, nullptr, "");
}

void AccountApi::userInfo(const HttpRequest& req, const json&, HttpResponse& res) {
  const UserRow user = authenticated(req);
  reply(res, 0, userJson(user, req.header("token")), "");
}

void AccountApi::uploadConfig(const HttpRequest& req, const json& body, HttpResponse& res) {
  const UserRow user = authenticated(req);
  json settings = json::object();
  for (const auto& [key, value] : body.items()) {
    if (!isCommonField(key)) settings[key] = value;
  }
  db_.storeConfig(user.id, settings.dump(-1, ' ', false, json::error_handler_t::replace));
  reply(res, 0, nullptr, "");
}

void AccountApi::downloadConfig(const HttpRequest& req, const json&, HttpResponse& res) {
  const UserRow user = authenticated(req);
  auto stored = db_.loadConfig(user.id);
  if (!stored) throw ApiError{404, "no settings have been uploaded for this account yet"};
  reply(res, 0, *stored, "");
}

void AccountApi::swiperImages(const HttpRequest&, const json&, HttpResponse& res) {
  json images = json::array();
  for (const auto& url : options_.banners) images.push_back(url);
  if (images.empty()) {
    // The configured public address, never the request's Host header: a client (or anyone
    // in the path) could name any site there and have it handed to every app that asks.
    const std::string base =
        options_.publicUrl.empty() ? listeningUrl(options_) : options_.publicUrl;
    for (std::size_t i = 0; i < kBannerCount; ++i) {
      images.push_back(base + kBannerPrefix + std::to_string(i + 1) + ".png");
    }
  }
  reply(res, 0, images, "");
}

}  // namespace account
