#include "account_api.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <functional>
#include <memory>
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

// How far over the limit a declared body may be and still be read to its end and dropped.
constexpr std::uint64_t kDroppedExcess = 1024 * 1024;

std::string errorEnvelope(int status) {
  const std::string msg = status == 413   ? "the request body is too large"
                          : status == 404 ? "no such endpoint"
                                          : "bad request";
  return json{{"code", status}, {"data", nullptr}, {"msg", msg}}.dump();
}

// Answers with the status's envelope and ends the connection after it: the rest of the
// request stays unread, so nothing after it on this connection could be read in order. The
// answer comes from a content provider that reports failure once it has written the whole
// envelope, which is how the library is told to close.
void refuseAndClose(httplib::Response& res, int status) {
  auto envelope = std::make_shared<const std::string>(errorEnvelope(status));
  res.status = status;
  res.set_header("Connection", "close");
  res.set_content_provider(
      envelope->size(), "application/json; charset=utf-8",
      [envelope](std::size_t offset, std::size_t length, httplib::DataSink& sink) {
        sink.write(envelope->data() + offset, length);
        return false;
      });
}

// Reads the whole body into `out`, stopping as soon as it passes `maxBody`. False when the
// request was answered instead: too large (413, the connection ends), or the library could
// not read it (its status stands: 413 for a declared length over the limit, 400 otherwise).
// A multipart form is no JSON body: its parts are counted and dropped, leaving `out` empty.
bool readBody(const httplib::Request& req, const httplib::ContentReader& reader,
              std::size_t maxBody, httplib::Response& res, std::string& out) {
  std::size_t received = 0;
  bool tooLarge = false;
  auto receive = [&](const char* data, std::size_t n, bool keep) {
    received += n;
    if (received > maxBody) {
      tooLarge = true;
      return false;
    }
    if (keep) out.append(data, n);
    return true;
  };
  const bool whole =
      req.is_multipart_form_data()
          ? reader([](const httplib::MultipartFormData&) { return true; },
                   [&](const char* data, std::size_t n) { return receive(data, n, false); })
          : reader([&](const char* data, std::size_t n) { return receive(data, n, true); });
  if (whole) return true;
  if (tooLarge) {
    refuseAndClose(res, 413);
  } else if (res.status != 413) {
    // A broken chunk or a client gone mid-body: what follows cannot be read in order.
    refuseAndClose(res, 400);
  }
  return false;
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

void AccountApi::install(httplib::Server& server) {
  // Every body is read through a reader that stops at the limit, whatever its transfer
  // encoding: the library's own limit covers only a declared Content-Length. Paths without
  // an endpoint read theirs the same way before their 404.
  auto route = [&](const char* path, Handler handler) {
    server.Post(path, [this, handler, path](const httplib::Request& req, httplib::Response& res,
                                            const httplib::ContentReader& reader) {
      serve(path, handler, req, res, reader);
    });
  };
  route("/m/api/login", &AccountApi::login);
  route("/m/api/register", &AccountApi::registerUser);
  route("/m/api/user_info", &AccountApi::userInfo);
  route("/m/api/upload_config", &AccountApi::uploadConfig);
  route("/m/api/download_config", &AccountApi::downloadConfig);
  route("/m/api/swiper_images", &AccountApi::swiperImages);
  const std::size_t maxBody = options_.maxBody;
  const auto noEndpoint = [maxBody](const httplib::Request& req, httplib::Response& res,
                                    const httplib::ContentReader& reader) {
    std::string body;
    if (readBody(req, reader, maxBody, res, body)) res.status = 404;
  };
  server.Post(".*", noEndpoint);
  server.Put(".*", noEndpoint);
  server.Patch(".*", noEndpoint);
  server.Delete(".*", noEndpoint);

  // A declared body far over the limit is refused before any of it is read. One a little
  // over is read and dropped by the library (413), so the client still reads its answer.
  server.set_pre_routing_handler([maxBody](const httplib::Request& req, httplib::Response& res) {
    if (!req.has_header("Content-Length")) return httplib::Server::HandlerResponse::Unhandled;
    const auto declared = req.get_header_value<std::uint64_t>("Content-Length");
    if (declared <= maxBody + kDroppedExcess) return httplib::Server::HandlerResponse::Unhandled;
    refuseAndClose(res, 413);
    return httplib::Server::HandlerResponse::Handled;
  });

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
    if (!res.body.empty() || res.content_length_ > 0) return;
    res.set_content(errorEnvelope(res.status), "application/json; charset=utf-8");
  });
  server.set_exception_handler(
      [](const httplib::Request&, httplib::Response& res, std::exception_ptr) {
        reply(res, 500, nullptr, "internal server error");
      });
}

void AccountApi::serve(const char* path, Handler handler, const httplib::Request& req,
                       httplib::Response& res, const httplib::ContentReader& reader) {
  std::string text;
  if (!readBody(req, reader, options_.maxBody, res, text)) return;
  try {
    const json body = parseBodyObject(text);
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

UserRow AccountApi::authenticated(const httplib::Request& req) {
  const std::string token = req.get_header_value("token");
  if (token.empty()) throw ApiError{401, "please log in first"};
  auto user = db_.userForSession(tokenDigest(token), Database::Clock::now());
  if (!user) throw ApiError{401, "your login has expired or is not valid; please log in again"};
  return *user;
}

void AccountApi::login(const httplib::Request& req, const json& body, httplib::Response& res) {
  const std::string identifier = requireIdentifier(body, "username");
  const std::string password = requireText(body, "password");
  if (identifier.empty()) throw ApiError{400, "please enter a user name, phone number or e-mail"};
  if (password.empty()) throw ApiError{400, "please enter the password"};

  auto user = db_.findByIdentifier(identifier);
  // One account reached by name, phone or e-mail shares one failure count. A name nobody
  // has may be a password typed into the wrong field: it is counted under a keyed digest.
  const std::string accountKey =
      user ? "user:" + std::to_string(user->id) : "name:" + keyedDigest(identifier, nameKey_);
  const std::string client = clientAddress(req.remote_addr, req.get_header_value("X-Forwarded-For"),
                                           options_.trustedProxies);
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

void AccountApi::registerUser(const httplib::Request&, const json& body, httplib::Response& res) {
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

void AccountApi::swiperImages(const httplib::Request&, const json&, httplib::Response& res) {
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
