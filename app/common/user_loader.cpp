/*
 * Keeps the user in Global, the stored record and the account server's answer in step. At start
 * the stored record is restored first, then a refresh is sent. An accepted answer replaces the
 * user in Global and is saved before LoginOrLogoutEvent fires, so listeners already find the new
 * user there.
 */
#include "common/user_loader.h"

#include <polarune/bounded_json.h>
#include <string>

#include "common/events.h"
#include "common/global.h"
#include "common/log_util.h"
#include "common/native_method.h"
#include "common/request.h"
#include "common/util.h"

namespace polarune::app {

namespace {

constexpr const char* kUserKey = "KUser";
constexpr const char* kUserInfoPath = "/m/api/user_info";

std::optional<std::string> currentToken() {
  const auto& user = Global::instance().user;
  return user ? user->token : std::nullopt;
}

// Sends the refresh. Its answer is applied only while the same login is in place: a user
// who logged out (or in as someone else) meanwhile is not brought back by a late answer.
void refresh(std::function<void()> done) {
  Request::instance().post(
      nullptr, kUserInfoPath, Request::Json::object(),
      [sentWith = currentToken(), done = std::move(done)](const auto& data) {
        // The user is tested as well as the token: currentToken gives nullopt both for no user and
        // for a user without a token, so a refresh sent without one would still match after a
        // logout.
        if (!Global::instance().user || currentToken() != sentWith) {
          LogUtil::v("user_info answer for an earlier login; dropped");
          return;
        }
        if (acceptServerUser(data) && done) done();
      },
      [](const std::string& message) { LogUtil::v("user_info failed: " + message); });
}

}  // namespace

void saveUser() {
  const auto& user = Global::instance().user;
  // With no user the text is empty, which loadUser treats as no login. The replace handler keeps
  // dump from throwing on invalid UTF-8.
  const std::string text =
      user ? user->toJson().dump(-1, ' ', false, nlohmann::ordered_json::error_handler_t::replace)
           : std::string();
  NativeMethod::instance().setString(kUserKey, text);
}

bool acceptServerUser(const std::optional<nlohmann::ordered_json>& data) {
  if (!data) return false;
  auto user = User::fromJson(*data);
  if (!user) {
    LogUtil::info("account server sent a user record that cannot be read; ignored");
    return false;
  }
  Global::instance().user = std::move(*user);
  saveUser();
  eventBus.fire(LoginOrLogoutEvent{});
  return true;
}

void loadUser() {
  const auto stored = NativeMethod::instance().getString(kUserKey);
  if (!stored || stored->empty()) return;
  const auto parsed = polarune::json::parseBounded<nlohmann::ordered_json>(*stored);
  std::optional<User> user;
  if (!parsed.is_discarded() && parsed.is_object()) user = User::fromJson(parsed);
  if (!user) {
    LogUtil::info("KUser is not a user record; cleared");
    NativeMethod::instance().setString(kUserKey, "");
    return;
  }
  // Must come before refresh, which remembers the token of the user in Global to judge the answer
  // by.
  Global::instance().user = std::move(*user);
  refresh({});
}

// Without a token nothing is sent and done is not called; otherwise it runs only after an answer
// was accepted.
void Util::loadUserInfo(std::function<void()> done) {
  const auto token = currentToken();
  if (!token || token->empty()) return;
  refresh(std::move(done));
}

}  // namespace polarune::app
