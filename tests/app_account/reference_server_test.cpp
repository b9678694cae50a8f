// The account client and the reference account server together: the wire format both
// sides assume, end to end.
#include <regex>

#include "account_fixture.h"
#include "common/global.h"
#include "common/native_method.h"
#include "common/user_loader.h"
#include "common/util.h"
#include "server_process.h"

using namespace polarune::app;
using Json = Request::Json;

namespace {

// What the client's callbacks reported. Both flags stay false if neither callback ran.
struct ServerOutcome {
  bool succeeded = false;
  bool failed = false;
  std::optional<Json> data;
  std::string message;
};

// Runs the app's account client against a real server process. The fixture's own loopback server
// still exists but gets none of these requests, because SetUp points the base URL at `server`.
class ReferenceServerTest : public AccountFixture {
 protected:
  void SetUp() override {
    // Must come first: it builds the sandbox and stores the loopback server's URL, which the next
    // line replaces.
    AccountFixture::SetUp();
    NativeMethod::instance().setString(Request::kBaseUrlKey,
                                       "http://127.0.0.1:" + std::to_string(server.port()));
  }
  ServerOutcome post(const std::string& path, Json params) {
    // Shared with both callbacks, so one that runs after this method has given up waiting still
    // writes to live memory.
    auto out = std::make_shared<ServerOutcome>();
    Request::instance().post(
        nullptr, path, params,
        [out](const std::optional<Json>& data) {
          out->succeeded = true;
          out->data = data;
        },
        [out](const std::string& message) {
          out->failed = true;
          out->message = message;
        });
    // The outcome is read only once no exchange is outstanding.
    waitForExchanges();
    return *out;
  }
  ServerProcess server;
};

TEST_F(ReferenceServerTest, RegisterLoginPermissionAndSettingsSync) {
  // Set before the first request; the check on deviceId below expects this serial number in the
  // accepted user.
  Global::instance().serialNumber = "1765770000000";
  Global::instance().platform = "Linux 6.1.0";

  auto reg = post("/m/api/register", {{"userName", "zoe"},
                                      {"email", "zoe@example.com"},
                                      {"phoneNumber", ""},
                                      {"password", "pw1234"}});
  ASSERT_TRUE(reg.succeeded) << reg.message;

  auto wrong = post("/m/api/login", {{"username", "zoe"}, {"password", "nope"}});
  EXPECT_TRUE(wrong.failed);
  EXPECT_FALSE(wrong.message.empty());

  // Registered as "zoe" but logged in by e-mail, so the user name checked below must come from the
  // server's answer.
  auto login = post("/m/api/login", {{"username", "zoe@example.com"}, {"password", "pw1234"}});
  ASSERT_TRUE(login.succeeded) << login.message;
  // Moves the login answer into Global, where the next line reads the user; stopping on failure
  // keeps that line from dereferencing an empty optional.
  ASSERT_TRUE(acceptServerUser(login.data));
  const User& user = *Global::instance().user;
  EXPECT_EQ(user.userName, "zoe");
  EXPECT_EQ(user.deviceId, "1765770000000");
  // A missing token becomes "", which does not match 64 hex digits, so the check fails instead of
  // throwing.
  EXPECT_TRUE(std::regex_match(user.token.value_or(""), std::regex("[0-9a-f]{64}")));
  EXPECT_FALSE(user.hasAdvancedPermission());

  // The administrator grants the advanced permission; a refresh brings it in.
  ASSERT_EQ(runServerCommand({"--db", server.database(), "grant", "zoe"}).exitCode, 0);
  bool refreshed = false;
  Util::loadUserInfo([&] { refreshed = true; });
  // The refresh is asynchronous: its callback and the new permission are checked only after the
  // exchange has ended.
  waitForExchanges();
  EXPECT_TRUE(refreshed);
  EXPECT_TRUE(Global::instance().user->hasAdvancedPermission());

  // Upload the settings, change them here, download them back.
  Global::instance().config.langCode = "en";
  Global::instance().config.isAdvanced = true;
  // Kept from before the reset, as the value the download must equal.
  const Json uploaded = Global::instance().config.toJson();
  ASSERT_TRUE(post("/m/api/upload_config", uploaded).succeeded);
  // Puts the local settings back to their defaults, so what is compared below can come only from
  // the server.
  Global::instance().config = Config();
  auto down = post("/m/api/download_config", Json::object());
  ASSERT_TRUE(down.succeeded) << down.message;
  ASSERT_TRUE(down.data && down.data->is_string());
  // The data is JSON text inside a string. Passing it through Config also checks that the app can
  // read back what it uploaded.
  EXPECT_EQ(Config::fromJson(Json::parse(down.data->get<std::string>())).toJson(), uploaded);

  // Logged out, the same request goes without a token and is refused with the server's text.
  Global::instance().user.reset();
  auto refused = post("/m/api/download_config", Json::object());
  EXPECT_TRUE(refused.failed);
  EXPECT_EQ(refused.message, "please log in first");
}

// A login record saved before a grant is restored at start-up and then brought up to date by the
// server, keeping its token.
TEST_F(ReferenceServerTest, StartUpRefreshOfAStoredLogin) {
  auto reg = post("/m/api/register", {{"userName", "yuri"},
                                      {"email", "yuri@example.com"},
                                      {"phoneNumber", "13900000000"},
                                      {"password", "pw"}});
  ASSERT_TRUE(reg.succeeded) << reg.message;
  // Logs in by phone number, the third kind of identifier next to user name and e-mail.
  auto login = post("/m/api/login", {{"username", "13900000000"}, {"password", "pw"}});
  ASSERT_TRUE(login.succeeded) << login.message;
  // Granted after the login, so login.data still holds the record without the permission.
  ASSERT_TRUE(runServerCommand({"--db", server.database(), "grant", "yuri"}).exitCode == 0);

  // Next run: the stored record (control 0) is restored and refreshed with the server's.
  Global::instance().reset();
  // Stands in for what an earlier run would have saved, and must be in place before loadUser reads
  // it.
  NativeMethod::instance().setString("KUser", login.data->dump());
  loadUser();
  // Checked before the event loop runs again, so this still sees the stored record; after the wait
  // below, the same check sees the server's.
  EXPECT_FALSE(Global::instance().user->hasAdvancedPermission());
  waitForExchanges();
  EXPECT_TRUE(Global::instance().user->hasAdvancedPermission());
  // The refresh changes the permission but must leave the user logged in with the same token.
  EXPECT_EQ(Global::instance().user->token, (*login.data)["token"].get<std::string>());
}

}  // namespace
