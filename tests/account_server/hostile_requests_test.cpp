// The server against clients that mean it harm, on loopback and on each storage backend:
// bodies built to crash or bypass it, identifiers one backend would store and the other
// refuse, guesses sent all at once, connections left idle or fed slowly, bad settings.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <fstream>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "raw_connection.h"
#include "server_process.h"
#include "sql_backend.h"

using json = nlohmann::ordered_json;
using namespace std::chrono_literals;

namespace {

std::string nested(int depth) {
  return "{\"langCode\":\"en\",\"deep\":" + std::string(depth, '[') + std::string(depth, ']') + "}";
}

class HostileRequests : public ::testing::TestWithParam<Backend> {
 protected:
  void SetUp() override {
    SKIP_UNLESS_BACKEND(GetParam());
    auto& server = servers_[GetParam()];
    if (!server) server = std::make_unique<ServerProcess>(GetParam());
    server_ = server.get();
  }
  static void TearDownTestSuite() { servers_.clear(); }

  ServerProcess* server_ = nullptr;
  static std::map<Backend, std::unique_ptr<ServerProcess>> servers_;
};
std::map<Backend, std::unique_ptr<ServerProcess>> HostileRequests::servers_;

TEST_P(HostileRequests, BodiesAndIdentifiersAreRefusedWithTheSameReasonOnEveryBackend) {
  const std::string token = server_->registerAndLogin("mallory", "mallory@example.com", "", "pw");
  auto registration = [](const std::string& name) {
    return withCommonFields(
               {{"userName", name}, {"email", ""}, {"phoneNumber", ""}, {"password", "pw"}})
        .dump();
  };
  auto loginAs = [](const std::string& name) {
    return withCommonFields({{"username", name}, {"password", "pw"}}).dump();
  };
  struct Case {
    const char* what;
    const char* path;
    std::string body;
    int code;
    std::string msg;
  };
  const std::string tooDeep = "the request body nests deeper than 64 levels";
  const std::string control = "must not contain control characters";
  const std::string tooLong = "must be at most 128 characters long";
  const std::vector<Case> cases = {
      // 120 KB, under the body limit: this used to overflow the stack and end the server.
      {"settings nested 60000 deep", "/m/api/upload_config", nested(60000), 400, tooDeep},
      {"one level too deep", "/m/api/upload_config", nested(64), 400, tooDeep},
      {"deep login body", "/m/api/login", std::string(5000, '[') + std::string(5000, ']'), 400,
       tooDeep},
      {"name with U+0000", "/m/api/register", registration(std::string("nul\0name", 8)), 400,
       "field \"userName\" " + control},
      {"name with a line break inside", "/m/api/register", registration("two\nlines"), 400,
       "field \"userName\" " + control},
      {"name with a C1 control", "/m/api/register", registration("c1\xC2\x85name"), 400,
       "field \"userName\" " + control},
      {"name of 3000 characters", "/m/api/register", registration(std::string(3000, 'n')), 400,
       "field \"userName\" " + tooLong},
      {"name of 200 KB", "/m/api/register", registration(std::string(200 * 1024, 'n')), 400,
       "field \"userName\" " + tooLong},
      {"e-mail of 129 characters", "/m/api/register",
       withCommonFields({{"userName", "x129"},
                         {"email", std::string(117, 'e') + "@example.com"},
                         {"phoneNumber", ""},
                         {"password", "pw"}})
           .dump(),
       400, "field \"email\" " + tooLong},
      {"login name with U+0000", "/m/api/login", loginAs(std::string("mallory\0", 8)), 400,
       "field \"username\" " + control},
      {"login name of 3000 characters", "/m/api/login", loginAs(std::string(3000, 'n')), 400,
       "field \"username\" " + tooLong},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const auto r = server_->post(c.path, c.body, token);
    EXPECT_EQ(r.httpStatus, 200);
    EXPECT_EQ(codeOf(r), c.code) << r.body;
    EXPECT_EQ(r.body.value("msg", ""), c.msg);
  }
  // The deepest accepted body is stored and read back; none of the refused ones was.
  ASSERT_EQ(codeOf(server_->post("/m/api/upload_config", nested(63), token)), 0);
  const auto down = server_->post("/m/api/download_config", withCommonFields({}), token);
  ASSERT_EQ(codeOf(down), 0);
  EXPECT_EQ(json::parse(down.body["data"].get<std::string>()), json::parse(nested(63)));
  // Names of at most 128 characters, CJK counted as one each, still register.
  const std::string longest = std::string(120, 'n') + "\xE5\x90\x8D\xE5\x90\x8D";  // 名名
  EXPECT_EQ(codeOf(server_->post("/m/api/register", registration(longest))), 0);
}

TEST_P(HostileRequests, AChunkedBodyOverTheLimitIsCutOffAndRefused) {
  RawConnection connection(server_->port());
  ASSERT_TRUE(connection.connected());
  const std::string head =
      "POST /m/api/register HTTP/1.1\r\nHost: 127.0.0.1\r\nContent-Type: application/json\r\n"
      "Transfer-Encoding: chunked\r\n\r\n";
  // A registration whose user name runs on for 32 MiB, in chunks of 64 KiB.
  const std::string start = R"({"email":"","phoneNumber":"","password":"pw","userName":")";
  const std::string chunkData(64 * 1024, 'a');
  char size[16];
  std::snprintf(size, sizeof size, "%zx\r\n", chunkData.size());
  const std::string chunk = size + chunkData + "\r\n";
  bool allSent = connection.send(head);
  std::snprintf(size, sizeof size, "%zx\r\n", start.size());
  allSent = allSent && connection.send(size + start + "\r\n");
  for (int i = 0; i < 512 && allSent; ++i) allSent = connection.send(chunk);
  // The server stops reading at the limit and closes: 32 MiB do not fit in what loopback
  // buffers hold, so the sending fails part way.
  EXPECT_FALSE(allSent);
  const std::string answer = connection.receiveUntilClosed(10s);
  if (!answer.empty()) {  // a reset can overtake the answer on its way
    EXPECT_EQ(statusOf(answer), 413) << answer.substr(0, 200);
    EXPECT_EQ(json::parse(bodyOf(answer))["msg"], "the request body is too large");
  }
  // A small chunked body is read as any other.
  RawConnection small(server_->port());
  const std::string body = withCommonFields({}).dump();
  std::snprintf(size, sizeof size, "%zx\r\n", body.size());
  ASSERT_TRUE(
      small.send("POST /m/api/swiper_images HTTP/1.1\r\nHost: x\r\nTransfer-Encoding: chunked\r\n"
                 "Connection: close\r\n\r\n" +
                 std::string(size) + body + "\r\n0\r\n\r\n"));
  const std::string smallAnswer = small.receiveUntilClosed(10s);
  EXPECT_EQ(statusOf(smallAnswer), 200) << smallAnswer;
  EXPECT_EQ(json::parse(bodyOf(smallAnswer))["code"], 0);
}

TEST_P(HostileRequests, BannerAddressesNeverComeFromTheHostHeader) {
  const auto r = server_->post("/m/api/swiper_images", withCommonFields({}).dump(), "",
                               {{"Host", "evil.example"}});
  ASSERT_EQ(codeOf(r), 0) << r.body;
  const std::string prefix = "http://127.0.0.1:" + std::to_string(server_->port()) + "/banners/";
  for (const auto& url : r.body["data"]) {
    EXPECT_EQ(url.get<std::string>().rfind(prefix, 0), 0u) << url;
  }
  ServerProcess behindProxy(GetParam(), {"--public-url", "https://accounts.example.com/"});
  const auto proxied = behindProxy.post("/m/api/swiper_images", withCommonFields({}).dump(), "",
                                        {{"Host", "evil.example"}});
  EXPECT_EQ(proxied.body["data"][0], "https://accounts.example.com/banners/1.png");
}

TEST_P(HostileRequests, GuessesSentAtOnceGetNoMorePasswordChecksThanGuessesInTurn) {
  // Two servers on one database: the allowance holds across them too.
  const std::vector<std::string> args = {"--login-free-failures", "2", "--login-first-wait", "600"};
  ServerProcess first(GetParam(), args);
  ServerProcess second(first.database(), args);
  first.registerAndLogin("target", "target@example.com", "", "right");
  constexpr int kGuesses = 16;
  std::vector<int> codes(kGuesses, -1);
  {
    std::atomic<bool> go{false};
    std::vector<std::jthread> guessers;
    for (int i = 0; i < kGuesses; ++i) {
      guessers.emplace_back([&, i] {
        ServerProcess& server = i % 2 ? first : second;
        const auto body =
            withCommonFields({{"username", "target"}, {"password", "guess" + std::to_string(i)}});
        while (!go) std::this_thread::yield();
        codes[i] = codeOf(server.post("/m/api/login", body));
      });
    }
    go = true;
  }
  // Two free failures and the one that starts the wait: three passwords checked, as when
  // the guesses come one after another; every other guess is told to wait.
  EXPECT_EQ(std::count(codes.begin(), codes.end(), 403), 3);
  EXPECT_EQ(std::count(codes.begin(), codes.end(), 429), kGuesses - 3);
}

TEST_P(HostileRequests, LoginsThatSucceedAreNeverHeldBackHoweverManyAtOnce) {
  // Attempts are counted against the account before the password is checked; logins in
  // flight must not hold back other users' logins from the same address. More successes
  // from one address than its allowance (20), eight at a time, all go through.
  ServerProcess server(GetParam());
  constexpr int kUsers = 8;
  for (int u = 0; u < kUsers; ++u) {
    server.registerAndLogin("busy" + std::to_string(u), "", "", "pw");
  }
  std::vector<int> codes;
  std::mutex codesMutex;
  for (int round = 0; round < 3; ++round) {
    std::vector<std::jthread> logins;
    for (int u = 0; u < kUsers; ++u) {
      logins.emplace_back([&, u] {
        const int code = codeOf(server.post(
            "/m/api/login",
            withCommonFields({{"username", "busy" + std::to_string(u)}, {"password", "pw"}})));
        std::lock_guard lock(codesMutex);
        codes.push_back(code);
      });
    }
  }
  EXPECT_EQ(codes, std::vector<int>(3 * kUsers, 0));
}

TEST_P(HostileRequests, FailedLoginsForNamesNobodyHasAreNotKeptInClear) {
  ServerProcess server(GetParam());
  const std::string typedPassword = "correct-horse-battery-staple";
  const auto r = server.post("/m/api/login",
                             withCommonFields({{"username", typedPassword}, {"password", "x"}}));
  EXPECT_EQ(codeOf(r), 403);
  auto backend = account::openSqlBackend(server.database());
  const auto rows = backend->acquire()->query("SELECT throttle_key FROM login_failures", {});
  ASSERT_FALSE(rows.empty());
  for (const auto& row : rows) {
    EXPECT_EQ(row.at(0).value_or("").find(typedPassword), std::string::npos) << *row.at(0);
  }
  // The same name is counted under the same key again, by any server on the database.
  ServerProcess other(server.database(), {});
  other.post("/m/api/login", withCommonFields({{"username", typedPassword}, {"password", "x"}}));
  const auto after = backend->acquire()->query(
      "SELECT failures FROM login_failures WHERE throttle_key LIKE 'name:%'", {});
  ASSERT_EQ(after.size(), 1u);
  EXPECT_EQ(after[0].at(0), "2");
}

TEST_P(HostileRequests, IdleAndSlowConnectionsDoNotHoldUpOtherClients) {
  // Half the connections say nothing, half send a request line and then nothing more: each
  // holds a connection for the server's read timeout. A request from another client is
  // still answered at once, not after them.
  std::vector<std::unique_ptr<RawConnection>> idle;
  for (int i = 0; i < 256; ++i) {
    idle.push_back(std::make_unique<RawConnection>(server_->port()));
    ASSERT_TRUE(idle.back()->connected());
    if (i % 2) {
      ASSERT_TRUE(idle.back()->send("POST /m/api/login HTTP/1.1\r\nHost: x\r\n"));
    }
  }
  httplib::Client client("127.0.0.1", server_->port());
  // Generous, and still far below what waiting for the connections ahead takes (the 5 s read
  // timeout for each of them, a few at a time): only a stall is caught.
  client.set_read_timeout(10, 0);
  const auto r =
      client.Post("/m/api/swiper_images", withCommonFields({}).dump(), "application/json");
  ASSERT_TRUE(r) << "no answer while 256 connections were idle";
  EXPECT_EQ(json::parse(r->body)["code"], 0);
}

TEST(HostileRequestsSqlite, TheDatabaseFileAndItsCompanionsAreOwnerOnly) {
  TempFolder folder;
  const std::string db = (folder.path() / "accounts.db").string();
  {
    ServerProcess server(db, {});
    server.registerAndLogin("owner", "owner@example.com", "", "pw");
    for (const std::string suffix : {"", "-wal", "-shm"}) {
      struct stat st {};
      ASSERT_EQ(::stat((db + suffix).c_str(), &st), 0) << suffix;
      EXPECT_EQ(st.st_mode & 0777, 0600u) << suffix;
    }
  }
}

TEST(ServerOptionsFromFileAndCommandLine, AValueOutOfRangeStopsTheStartWithOneClearLine) {
  TempFolder folder;
  struct Case {
    const char* key;
    std::string fileValue;  // as JSON
    std::string flagValue;  // as typed
    std::string expected;   // the line starts with this
  };
  const std::vector<Case> cases = {
      // Too large for any integer: this used to wrap and make every token expire at once.
      {"token_lifetime", "18446744073709551615", "18446744073709551615",
       "bad --token-lifetime 18446744073709551615: expected a whole number from 0 to "
       "315360000"},
      {"token_lifetime", "2.5", "2.5", "bad --token-lifetime 2.5"},
      {"token_lifetime", "315360001", "315360001", "bad --token-lifetime 315360001"},
      {"token_lifetime", "-1", "-1", "bad --token-lifetime -1"},
      {"port", "65536", "65536", "bad --port 65536"},
      {"max_body", "1023", "1023", "bad --max-body 1023"},
      {"login_first_wait", "0", "0", "bad --login-first-wait 0"},
      {"login_free_failures", "1001", "1001", "bad --login-free-failures 1001"},
      {"max_connections", "5000", "5000", "bad --max-connections 5000"},
      {"public_url", R"("ftp://example.com")", "ftp://example.com",
       "bad --public-url ftp://example.com"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.key);
    const std::string file = (folder.path() / "config.json").string();
    std::ofstream(file) << "{\"" << c.key << "\": " << c.fileValue << "}";
    const std::string db = (folder.path() / "a.db").string();
    std::string flag = std::string("--") + c.key;
    std::replace(flag.begin(), flag.end(), '_', '-');
    const auto fromFile = runServerCommand({"--port", "0", "--db", db, "--config", file});
    const auto fromFlag = runServerCommand({"--port", "0", "--db", db, flag, c.flagValue});
    EXPECT_EQ(fromFile.exitCode, 2);
    EXPECT_EQ(fromFlag.exitCode, 2);
    EXPECT_EQ(fromFile.err.rfind("config file " + file + ": " + c.expected, 0), 0u) << fromFile.err;
    EXPECT_EQ(fromFlag.err.rfind(c.expected, 0), 0u) << fromFlag.err;
    EXPECT_EQ(fromFile.out.find("listening"), std::string::npos);
  }
  // A value of the wrong kind in the file is named too.
  const std::string file = (folder.path() / "config.json").string();
  std::ofstream(file) << R"({"token_lifetime": "30"})";
  const auto wrongKind = runServerCommand({"--config", file});
  EXPECT_EQ(wrongKind.exitCode, 2);
  EXPECT_EQ(wrongKind.err.rfind("config file " + file +
                                    ": \"token_lifetime\" must be a whole "
                                    "number",
                                0),
            0u)
      << wrongKind.err;
}

INSTANTIATE_TEST_SUITE_P(Backends, HostileRequests, ::testing::ValuesIn(allBackends()),
                         backendName);

}  // namespace
