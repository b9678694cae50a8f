#include "account_api.h"

#include <algorithm>
#include <cstdio>
#include <functional>
#include <nlohmann/json.hpp>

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

void reply(httplib::Response& res, int code, const json& data, const std::string& msg) {
  json envelope = {{"code", code}, {"data", data}, {"msg", msg}};
  res.status = 200;
  res.set_content(envelope.dump(-1, ' ', false, json::error_handler_t::replace),
                  "application/json; charset=utf-8");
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

}  // namespace

AccountApi::AccountApi(Database& db, const ServerOptions& options)
    : db_(db),
      options_(options),
      accountThrottle_(db, accountPolicy(options)),
      addressThrottle_(db, addressPolicy(options)),
      placeholder_(placeholderPng(840, 150, "840x150")) {}

void AccountApi::install(httplib::Server& server) {
  using Handler = void (AccountApi::*)(const httplib::Request&, const json&, httplib::Response&);
  auto route = [&](const char* path, Handler handler) {
    server.Post(path, [this, handler, path](const httplib::Request& req, httplib::Response& res) {
      try {
        const json body = parseBodyObject(req.body);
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
    });
  };
  route("/m/api/login", &AccountApi::login);
  route("/m/api/register", &AccountApi::registerUser);
  route("/m/api/user_info", &AccountApi::userInfo);
  route("/m/api/upload_config", &AccountApi::uploadConfig);
  route("/m/api/download_config", &AccountApi::downloadConfig);
  route("/m/api/swiper_images", &AccountApi::swiperImages);

  server.Get(kPlaceholderPath, [this](const httplib::Request&, httplib::Response& res) {
    res.set_content(placeholder_, "image/png");
  });
  for (std::size_t i = 0; i < kBannerCount; ++i) {
    const std::string path = kBannerPrefix + std::to_string(i + 1) + ".png";
    server.Get(path, [i](const httplib::Request&, httplib::Response& res) {
      const std::string_view png = bannerPng(i);
      res.set_content(png.data(), png.size(), "image/png");
    });
  }

  // Errors the library produces itself (unknown path, body too large) still get an envelope.
  server.set_error_handler([](const httplib::Request&, httplib::Response& res) {
    if (!res.body.empty()) return;
    const std::string msg = res.status == 413   ? "the request body is too large"
                            : res.status == 404 ? "no such endpoint"
                                                : "bad request";
    json envelope = {{"code", res.status}, {"data", nullptr}, {"msg", msg}};
    res.set_content(envelope.dump(), "application/json; charset=utf-8");
  });
  server.set_exception_handler(
      [](const httplib::Request&, httplib::Response& res, std::exception_ptr) {
        reply(res, 500, nullptr, "internal server error");
      });
}

UserRow AccountApi::authenticated(const httplib::Request& req) {
  const std::string token = req.get_header_value("token");
  if (token.empty()) throw ApiError{401, "please log in first"};
  auto user = db_.userForSession(tokenDigest(token), Database::Clock::now());
  if (!user) throw ApiError{401, "your login has expired or is not valid; please log in again"};
  return *user;
}

void AccountApi::login(const httplib::Request& req, const json& body, httplib::Response& res) {
  const std::string identifier = trimmed(requireText(body, "username"));
  const std::string password = requireText(body, "password");
  if (identifier.empty()) throw ApiError{400, "please enter a user name, phone number or e-mail"};
  if (password.empty()) throw ApiError{400, "please enter the password"};

  const auto now = LoginThrottle::Clock::now();
  auto user = db_.findByIdentifier(identifier);
  // One account reached by name, phone or e-mail shares one failure count.
  const std::string accountKey = user ? "user:" + std::to_string(user->id) : "name:" + identifier;
  const std::string client = clientAddress(req.remote_addr, req.get_header_value("X-Forwarded-For"),
                                           options_.trustedProxies);
  const std::string addressKey = "address:" + client;
  const auto wait = std::max(accountThrottle_.waitFor(accountKey, now),
                             addressThrottle_.waitFor(addressKey, now));
  if (wait.count() > 0) {
    throw ApiError{
        429, "too many failed logins; try again in " + std::to_string(wait.count()) + " seconds"};
  }
  if (!user || !verifyPassword(user->passwordHash, password)) {
    accountThrottle_.recordFailure(accountKey, now);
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
  if (auto it = body.find("serial_number"); it != body.end() && !it->get<std::string>().empty()) {
    db_.setDeviceId(user->id, it->get<std::string>());
    user->deviceId = it->get<std::string>();
  }
  reply(res, 0, userJson(*user, token), "");
}

void AccountApi::registerUser(const httplib::Request&, const json& body, httplib::Response& res) {
  NewUser u;
  u.userName = trimmed(requireText(body, "userName"));
  u.email = trimmed(requireText(body, "email"));
  u.phone = trimmed(requireText(body, "phoneNumber"));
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

void AccountApi::userInfo(const httplib::Request& req, const json&, httplib::Response& res) {
  const UserRow user = authenticated(req);
  reply(res, 0, userJson(user, req.get_header_value("token")), "");
}

void AccountApi::uploadConfig(const httplib::Request& req, const json& body,
                              httplib::Response& res) {
  const UserRow user = authenticated(req);
  json settings = json::object();
  for (const auto& [key, value] : body.items()) {
    if (!isCommonField(key)) settings[key] = value;
  }
  db_.storeConfig(user.id, settings.dump(-1, ' ', false, json::error_handler_t::replace));
  reply(res, 0, nullptr, "");
}

void AccountApi::downloadConfig(const httplib::Request& req, const json&, httplib::Response& res) {
  const UserRow user = authenticated(req);
  auto stored = db_.loadConfig(user.id);
  if (!stored) throw ApiError{404, "no settings have been uploaded for this account yet"};
  reply(res, 0, *stored, "");
}

void AccountApi::swiperImages(const httplib::Request& req, const json&, httplib::Response& res) {
  json images = json::array();
  for (const auto& url : options_.banners) images.push_back(url);
  if (images.empty()) {
    // Point at this server as the client reached it, so the address works from its side.
    std::string host = req.get_header_value("Host");
    if (host.empty()) host = options_.host + ":" + std::to_string(options_.port);
    for (std::size_t i = 0; i < kBannerCount; ++i) {
      images.push_back("http://" + host + kBannerPrefix + std::to_string(i + 1) + ".png");
    }
  }
  reply(res, 0, images, "");
}

}  // namespace account
