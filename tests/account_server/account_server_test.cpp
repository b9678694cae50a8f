// The account endpoints as the app sees them, against the real server on loopback, once on
// each storage backend.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <map>
#include <memory>
#include <regex>
#include <string>
#include <vector>

#include "server_process.h"

using json = nlohmann::ordered_json;

namespace {

// One server per backend, shared by the cases (each uses users of its own).
class AccountServerTest : public ::testing::TestWithParam<Backend> {
 protected:
  // GoogleTest builds a new fixture object for each case, so the server has to live in the static
  // map to be shared. The first case on a backend starts it; later ones find the entry filled. The
  // skip comes first so that no server is started for a backend that is skipped.
  void SetUp() override {
    SKIP_UNLESS_BACKEND(GetParam());
    auto& server = servers_[GetParam()];
    if (!server) server = std::make_unique<ServerProcess>(GetParam());
    server_ = server.get();
  }
  // Destroys the shared servers when the suite ends, instead of leaving that to the destruction of
  // static objects at exit.
  static void TearDownTestSuite() { servers_.clear(); }

  // Borrowed from servers_, which keeps ownership; valid until TearDownTestSuite clears the map.
  ServerProcess* server_ = nullptr;
  static std::map<Backend, std::unique_ptr<ServerProcess>> servers_;
};
std::map<Backend, std::unique_ptr<ServerProcess>> AccountServerTest::servers_;

// Cases that start a server of their own with particular options.
class AccountServerOptions : public ::testing::TestWithParam<Backend> {
 protected:
  // No shared server here: options are passed when a server starts, so each case constructs its
  // own and drops it at the end of its scope.
  void SetUp() override { SKIP_UNLESS_BACKEND(GetParam()); }
};

// Registers one user and logs in under each identifier. The last one, with a space on both sides,
// must still find alice, and the reply must hold the name as registered, without the spaces.
TEST_P(AccountServerTest, LogsInByNamePhoneOrEmailAfterRegistering) {
  auto reg = server_->post("/m/api/register", withCommonFields({{"userName", "alice"},
                                                                {"email", "alice@example.com"},
                                                                {"phoneNumber", "13800000001"},
                                                                {"password", "s3cret!"}}));
  ASSERT_EQ(codeOf(reg), 0) << reg.body;

  for (const char* identifier : {"alice", "13800000001", "alice@example.com", " alice "}) {
    SCOPED_TRACE(identifier);
    auto r = server_->post("/m/api/login",
                           withCommonFields({{"username", identifier}, {"password", "s3cret!"}}));
    ASSERT_EQ(r.httpStatus, 200);
    ASSERT_EQ(codeOf(r), 0) << r.body;
    const json& user = r.body["data"];
    EXPECT_EQ(user["user_name"], "alice");
    EXPECT_EQ(user["phone"], "13800000001");
    EXPECT_EQ(user["email"], "alice@example.com");
    EXPECT_EQ(user["control"], 0);
    // The login names the device it came from.
    EXPECT_EQ(user["device_id"], "1765770000000");
    // regex_match has to cover the whole string, so the token must be exactly 64 lowercase
    // hexadecimal digits with nothing before or after.
    EXPECT_TRUE(std::regex_match(user["token"].get<std::string>(), std::regex("[0-9a-f]{64}")));
    // All ten keys of the user record, in the record's order.
    std::vector<std::string> keys;
    // The ordered_json type keeps the keys as they stood in the reply. With plain nlohmann::json
    // they would come out sorted and the order check below would fail.
    for (const auto& [k, v] : user.items()) keys.push_back(k);
    EXPECT_EQ(keys,
              (std::vector<std::string>{"id", "device_id", "type", "user_name", "phone", "email",
                                        "status", "create_time", "token", "control"}));
  }
}

// Both tokens belong to the same user and password, so a token derived from the credentials alone
// would fail here.
TEST_P(AccountServerTest, EachLoginGetsItsOwnToken) {
  const std::string first = server_->registerAndLogin("tokens", "t@example.com", "", "pw");
  auto again =
      server_->post("/m/api/login", withCommonFields({{"username", "tokens"}, {"password", "pw"}}));
  ASSERT_EQ(codeOf(again), 0);
  EXPECT_NE(again.body["data"]["token"], first);
}

// Covers a wrong password, one that differs from the real one only in case, an unknown name, and
// quotes that would change an SQL statement if pasted into it. A refusal is still HTTP 200: the
// failure shows in the envelope's code, with a message and null data.
TEST_P(AccountServerTest, RefusesWrongCredentials) {
  server_->registerAndLogin("bob", "bob@example.com", "13800000002", "right");
  const std::vector<std::pair<std::string, std::string>> cases = {
      {"bob", "wrong"},
      {"bob@example.com", "Right"},
      {"nobody", "right"},
      {"' OR '1'='1", "' OR '1'='1"},
  };
  for (const auto& [name, password] : cases) {
    SCOPED_TRACE(name + " / " + password);
    auto r = server_->post("/m/api/login",
                           withCommonFields({{"username", name}, {"password", password}}));
    EXPECT_EQ(r.httpStatus, 200);
    EXPECT_NE(codeOf(r), 0);
    EXPECT_FALSE(r.body["msg"].get<std::string>().empty());
    EXPECT_TRUE(r.body["data"].is_null());
  }
}

TEST_P(AccountServerTest, RefusesARegistrationThatReusesAnIdentifier) {
  server_->registerAndLogin("carol", "carol@example.com", "13800000003", "pw");
  // A new user may not take an existing user's name, phone number or e-mail in any field,
  // since any of them logs in.
  const std::vector<json> cases = {
      {{"userName", "carol"}, {"email", "other1@example.com"}, {"phoneNumber", ""}},
      {{"userName", "other2"}, {"email", "carol@example.com"}, {"phoneNumber", ""}},
      {{"userName", "other3"}, {"email", "o3@example.com"}, {"phoneNumber", "13800000003"}},
      {{"userName", "carol@example.com"}, {"email", "o4@example.com"}, {"phoneNumber", ""}},
  };
  // Taken by value because the password is added to each body while the list is const. The last
  // case puts carol's e-mail in the name field, which a uniqueness check on each column alone
  // would let through.
  for (json body : cases) {
    SCOPED_TRACE(body.dump());
    body["password"] = "pw";
    auto r = server_->post("/m/api/register", withCommonFields(body));
    EXPECT_NE(codeOf(r), 0);
    EXPECT_FALSE(r.body["msg"].get<std::string>().empty());
  }
}

// The reply to a valid token repeats that same token. The refusals are checked on three endpoints,
// since each of them has to ask for the token itself or through shared code.
TEST_P(AccountServerTest, UserInfoNeedsAValidTokenHeader) {
  const std::string token = server_->registerAndLogin("dave", "dave@example.com", "", "pw");

  auto ok = server_->post("/m/api/user_info", withCommonFields({}), token);
  ASSERT_EQ(codeOf(ok), 0) << ok.body;
  EXPECT_EQ(ok.body["data"]["user_name"], "dave");
  EXPECT_EQ(ok.body["data"]["token"], token);

  // The token with an extra character at the end begins with a valid one, so it catches a
  // comparison that looks only at the prefix.
  for (const std::string& bad : {std::string(), std::string(64, '0'), token + "x"}) {
    SCOPED_TRACE(bad);
    for (const char* path :
         {"/m/api/user_info", "/m/api/upload_config", "/m/api/download_config"}) {
      auto r = server_->post(path, withCommonFields({}), bad);
      EXPECT_EQ(r.httpStatus, 200);
      // Here 401 is the code inside the envelope; the HTTP status stays 200, as the check above
      // requires.
      EXPECT_EQ(codeOf(r), 401) << path;
      EXPECT_FALSE(r.body["msg"].get<std::string>().empty());
    }
  }
}

TEST_P(AccountServerTest, DownloadReturnsTheUploadedSettingsAsText) {
  const std::string token = server_->registerAndLogin("erin", "erin@example.com", "", "pw");
  // Before the first upload a download is an error, not an empty settings text.
  auto none = server_->post("/m/api/download_config", withCommonFields({}), token);
  EXPECT_NE(codeOf(none), 0);

  // Mixes booleans, text, nested arrays and a null, so that a value dropped or converted on the
  // way shows up. Equality of ordered_json objects also depends on key order, so the comparison
  // after the download fails if the keys come back rearranged.
  const json settings = {{"blueAutoConnect", true},
                         {"langCode", "en"},
                         {"isAdvanced", false},
                         {"customTempers", {{30, 40}, {50, 60}}},
                         {"blueAutoConnectName", nullptr}};
  auto up = server_->post("/m/api/upload_config", withCommonFields(settings), token);
  ASSERT_EQ(codeOf(up), 0) << up.body;

  auto down = server_->post("/m/api/download_config", withCommonFields({}), token);
  ASSERT_EQ(codeOf(down), 0) << down.body;
  ASSERT_TRUE(down.body["data"].is_string());
  // The settings come back in their order, without the fields every request carries.
  EXPECT_EQ(json::parse(down.body["data"].get<std::string>()), settings);

  // Settings are per user.
  const std::string other = server_->registerAndLogin("frank", "frank@example.com", "", "pw");
  EXPECT_NE(codeOf(server_->post("/m/api/download_config", withCommonFields({}), other)), 0);
}

// The valid token goes with every body, so upload_config cannot refuse its case merely for a
// missing login. The list runs from text that is no JSON, through JSON that is not an object, to
// objects with missing, wrongly typed or empty fields.
TEST_P(AccountServerTest, RefusesBadBodiesWithAMessage) {
  const std::string token = server_->registerAndLogin("gina", "gina@example.com", "", "pw");
  struct Case {
    const char* path;
    std::string body;
  };
  const std::vector<Case> cases = {
      {"/m/api/login", "not json"},
      {"/m/api/login", ""},
      {"/m/api/login", "[1,2]"},
      {"/m/api/login", "null"},
      {"/m/api/login", R"({"username":"gina"})"},
      {"/m/api/login", R"({"username":"gina","password":1234})"},
      {"/m/api/login", R"({"username":null,"password":"pw"})"},
      {"/m/api/login", R"({"username":"gina","password":"pw","dev_version":"3"})"},
      {"/m/api/login", R"({"username":"gina","password":"pw","platform":7})"},
      {"/m/api/register", R"({"userName":"x","email":5,"phoneNumber":"","password":"pw"})"},
      {"/m/api/register", R"({"userName":"y","email":"y@example.com","password":"pw"})"},
      {"/m/api/register",
       R"({"userName":"z","email":"z@example.com","phoneNumber":"","password":""})"},
      {"/m/api/upload_config", "[]"},
      {"/m/api/swiper_images", "{"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.path) + " " + c.body);
    auto r = server_->post(c.path, c.body, token);
    EXPECT_EQ(r.httpStatus, 200);
    // An ASSERT, because the lines below look up fields and would throw on a reply that is no
    // object.
    ASSERT_TRUE(r.body.is_object());
    EXPECT_NE(codeOf(r), 0);
    EXPECT_FALSE(r.body["msg"].get<std::string>().empty());
  }
  // The app's first refresh at start-up sends "version" and "build" as null.
  json startUp = withCommonFields({});
  startUp["version"] = nullptr;
  startUp["build"] = nullptr;
  EXPECT_EQ(codeOf(server_->post("/m/api/user_info", startUp, token)), 0);
}

// The body is 1,048,576 bytes long. Unlike the refusals above, this one also shows in the HTTP
// status, and the reply still carries an envelope with a nonzero code.
TEST_P(AccountServerTest, RefusesAnOversizedBody) {
  auto r = server_->post("/m/api/login", std::string(1024 * 1024, 'a'));
  EXPECT_EQ(r.httpStatus, 413);
  EXPECT_NE(codeOf(r), 0);
}

// Reads four bytes, highest first: 00 00 03 48 gives 3 * 256 + 72 = 840. The cast to uint8_t keeps
// a byte such as 0x96 from being sign-extended where char is signed, which would set all the
// higher bits. Reading past the end throws, because at() checks the index.
std::uint32_t bigEndian32(const std::string& s, std::size_t at) {
  std::uint32_t v = 0;
  for (std::size_t i = 0; i < 4; ++i) v = (v << 8) | std::uint8_t(s.at(at + i));
  return v;
}

TEST_P(AccountServerTest, DefaultBannersAreThreeDifferentPicturesOfTheBannerSize) {
  auto r = server_->post("/m/api/swiper_images", withCommonFields({}));
  ASSERT_EQ(codeOf(r), 0) << r.body;
  ASSERT_EQ(r.body["data"].size(), 3u);
  const std::string prefix = "http://127.0.0.1:" + std::to_string(server_->port());
  std::vector<std::string> bodies;
  for (const std::string url : r.body["data"]) {
    SCOPED_TRACE(url);
    // rfind with position 0 matches only at the start, so the substr below leaves exactly the path
    // to request.
    ASSERT_EQ(url.rfind(prefix, 0), 0u);
    auto png = server_->get(url.substr(prefix.size()));
    ASSERT_TRUE(png);
    EXPECT_EQ(png->status, 200);
    EXPECT_EQ(png->get_header_value("Content-Type"), "image/png");
    const std::string& body = png->body;
    // The checks below read up to byte 23: the 8-byte PNG signature, the chunk length, the chunk
    // type at 12, the width at 16 and the height at 20.
    ASSERT_GT(body.size(), 24u);
    EXPECT_EQ(body.substr(0, 8), std::string("\x89PNG\r\n\x1a\n", 8));
    EXPECT_EQ(body.substr(12, 4), "IHDR");
    EXPECT_EQ(bigEndian32(body, 16), 840u);
    EXPECT_EQ(bigEndian32(body, 20), 150u);
    // A picture, not a flat fill: far larger than a plain 840 x 150 compresses to.
    EXPECT_GT(body.size(), 8000u);
    bodies.push_back(body);
  }
  // std::unique drops only neighbouring duplicates, so the bodies are sorted first. It returns
  // end() just when no two pictures are equal.
  std::sort(bodies.begin(), bodies.end());
  EXPECT_EQ(std::unique(bodies.begin(), bodies.end()), bodies.end());

  // The grey picture at the address older settings name is still served.
  auto old = server_->get("/840x150.png?text=840x150");
  ASSERT_TRUE(old);
  EXPECT_EQ(old->status, 200);
  EXPECT_EQ(old->get_header_value("Content-Type"), "image/png");
}

// Sends the token once and both a right and a wrong password, so that each secret has had its
// chance to reach the log.
TEST_P(AccountServerTest, LogHoldsNoPasswordOrToken) {
  const std::string token =
      server_->registerAndLogin("hank", "hank@example.com", "", "hunter2-password");
  server_->post("/m/api/user_info", withCommonFields({}), token);
  server_->post("/m/api/login",
                withCommonFields({{"username", "hank"}, {"password", "wrong-password"}}));
  const std::string log = server_->log();
  // Shows that the log does record these requests; without this, an empty log would pass the
  // searches below.
  EXPECT_NE(log.find("/m/api/login"), std::string::npos);
  for (const std::string& secret :
       {std::string("hunter2-password"), std::string("wrong-password"), token}) {
    EXPECT_EQ(log.find(secret), std::string::npos) << secret;
  }
}

TEST_P(AccountServerOptions, ConfiguredBannersReplaceThePlaceholder) {
  ServerProcess server(GetParam(), {"--banner", "https://example.com/a.png", "--banner",
                                    "https://example.com/b.png"});
  auto r = server.post("/m/api/swiper_images", withCommonFields({}));
  ASSERT_EQ(codeOf(r), 0);
  // Two plain strings in braces make a JSON array, not an object. The comparison covers order as
  // well: the banners come back as given on the command line.
  EXPECT_EQ(r.body["data"], json({"https://example.com/a.png", "https://example.com/b.png"}));
}

TEST_P(AccountServerOptions, ExpiredTokenIsRefused) {
  // A lifetime of zero makes every token expire the moment it is issued.
  ServerProcess server(GetParam(), {"--token-lifetime", "0"});
  // Login itself still succeeds and hands out a token; only its later use is refused.
  const std::string token = server.registerAndLogin("ivy", "ivy@example.com", "", "pw");
  auto r = server.post("/m/api/user_info", withCommonFields({}), token);
  EXPECT_EQ(codeOf(r), 401);
  EXPECT_FALSE(r.body["msg"].get<std::string>().empty());
}

// With two free failures, the third failure starts the wait but is itself still answered as a
// wrong password, so all three tries below get 403. Only the fourth attempt meets the lock.
TEST_P(AccountServerOptions, RepeatedFailedLoginsLockTheAccountForAWhile) {
  ServerProcess server(GetParam(), {"--login-free-failures", "2", "--login-first-wait", "600"});
  server.registerAndLogin("jack", "jack@example.com", "13800000009", "right");
  server.registerAndLogin("kate", "kate@example.com", "", "right");
  // Failures by name, phone and e-mail all count against the one account.
  for (const char* id : {"jack", "13800000009", "jack@example.com"}) {
    auto r = server.post("/m/api/login", withCommonFields({{"username", id}, {"password", "x"}}));
    EXPECT_EQ(codeOf(r), 403);
  }
  // The password is right this time, so 429 can only come from the wait and not from the
  // credentials.
  auto locked =
      server.post("/m/api/login", withCommonFields({{"username", "jack"}, {"password", "right"}}));
  EXPECT_EQ(codeOf(locked), 429);
  EXPECT_NE(locked.body["msg"].get<std::string>().find("try again"), std::string::npos);
  // Another account from the same address is not held up by jack's failures.
  auto other =
      server.post("/m/api/login", withCommonFields({{"username", "kate"}, {"password", "right"}}));
  EXPECT_EQ(codeOf(other), 0);
}

TEST_P(AccountServerOptions, BehindATrustedProxyFailuresCountPerForwardedClient) {
  ServerProcess server(GetParam(), {"--trusted-proxy", "127.0.0.1", "--login-first-wait", "600"});
  server.registerAndLogin("lily", "lily@example.com", "", "right");
  const httplib::Headers guesser = {{"X-Forwarded-For", "203.0.113.7"}};
  const httplib::Headers other = {{"X-Forwarded-For", "198.51.100.1, 203.0.113.8"}};
  // Failures spread over many names use up the address's allowance (20), not an account's.
  for (int i = 0; i < 21; ++i) {
    // Each name is used once, so no account gathers failures. Tries 0 to 19 use up the allowance
    // of 20, and the 21st starts the wait while still getting 403.
    auto r = server.post(
        "/m/api/login",
        withCommonFields({{"username", "ghost" + std::to_string(i)}, {"password", "x"}}), "",
        guesser);
    ASSERT_EQ(codeOf(r), 403) << i;
  }
  const json right = withCommonFields({{"username", "lily"}, {"password", "right"}});
  // The same correct login is refused from the guessing address and accepted from the other one,
  // so the wait belongs to the address and not to lily.
  EXPECT_EQ(codeOf(server.post("/m/api/login", right, "", guesser)), 429);
  EXPECT_EQ(codeOf(server.post("/m/api/login", right, "", other)), 0);
}

// Runs each case once per backend and puts the backend's name in the test name. Both fixtures need
// a line of their own, or their TEST_P cases would not run.
INSTANTIATE_TEST_SUITE_P(Backends, AccountServerTest, ::testing::ValuesIn(allBackends()),
                         backendName);
INSTANTIATE_TEST_SUITE_P(Backends, AccountServerOptions, ::testing::ValuesIn(allBackends()),
                         backendName);

}  // namespace
