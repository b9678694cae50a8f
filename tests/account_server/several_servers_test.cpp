// Two server processes on one database answer as one: a token, a lock-out and the stored
// settings are the same whichever server a request reaches.
#include <gtest/gtest.h>

#include <memory>
#include <set>
#include <thread>

#include "server_process.h"

using json = nlohmann::ordered_json;

namespace {

// Two servers with the same options on one database. second_ is declared last and so destroyed
// first, which matters for SQLite: the database file lies in the folder that first_ removes.
class SeveralServers : public ::testing::TestWithParam<Backend> {
 protected:
  void SetUp() override {
    SKIP_UNLESS_BACKEND(GetParam());
    // Two wrong passwords are free and the third starts the wait. Ten minutes is long enough for
    // the lock to hold until the test has ended.
    const std::vector<std::string> args = {"--login-free-failures", "2", "--login-first-wait",
                                           "600"};
    first_ = std::make_unique<ServerProcess>(GetParam(), args);
    // Must come after first_, whose constructor creates the database and returns once the server
    // has named its port.
    second_ = std::make_unique<ServerProcess>(first_->database(), args);
  }

  std::unique_ptr<ServerProcess> first_;
  std::unique_ptr<ServerProcess> second_;
};

TEST_P(SeveralServers, ATokenIssuedByOneIsAcceptedByTheOther) {
  ASSERT_EQ(codeOf(first_->post("/m/api/register", withCommonFields({{"userName", "mia"},
                                                                     {"email", ""},
                                                                     {"phoneNumber", ""},
                                                                     {"password", "pw"}}))),
            0);
  // The account is registered on one server and the login made on the other, so the user record
  // has to come from the shared database. The token then goes back to the first server, which did
  // not issue it.
  auto login =
      second_->post("/m/api/login", withCommonFields({{"username", "mia"}, {"password", "pw"}}));
  ASSERT_EQ(codeOf(login), 0) << login.body;
  const std::string token = login.body["data"]["token"];

  auto info = first_->post("/m/api/user_info", withCommonFields({}), token);
  ASSERT_EQ(codeOf(info), 0) << info.body;
  EXPECT_EQ(info.body["data"]["user_name"], "mia");

  const json settings = {{"langCode", "en"}, {"customTempers", {{30, 40}}}};
  ASSERT_EQ(codeOf(first_->post("/m/api/upload_config", withCommonFields(settings), token)), 0);
  auto down = second_->post("/m/api/download_config", withCommonFields({}), token);
  ASSERT_EQ(codeOf(down), 0) << down.body;
  // The settings come back as JSON text inside a string, hence the parse. Comparing ordered JSON
  // also checks the order of keys, and equality shows that the common fields sent with the upload
  // are not returned as settings.
  EXPECT_EQ(json::parse(down.body["data"].get<std::string>()), settings);
}

TEST_P(SeveralServers, FailedLoginsOnEitherLockTheAccountOnBoth) {
  first_->registerAndLogin("noah", "noah@example.com", "", "right");
  const json wrong = withCommonFields({{"username", "noah"}, {"password", "wrong"}});
  EXPECT_EQ(codeOf(first_->post("/m/api/login", wrong)), 403);
  // The failures run 1, 2, 3 across first, second and first again. Neither server sees more than
  // two itself, so the 429 on both below shows that they count together.
  EXPECT_EQ(codeOf(second_->post("/m/api/login", wrong)), 403);
  EXPECT_EQ(codeOf(first_->post("/m/api/login", wrong)), 403);
  // The correct password is refused as well, and by e-mail where the failures used the user name:
  // the lock belongs to the account, not to the text typed.
  const json right = withCommonFields({{"username", "noah@example.com"}, {"password", "right"}});
  EXPECT_EQ(codeOf(first_->post("/m/api/login", right)), 429);
  EXPECT_EQ(codeOf(second_->post("/m/api/login", right)), 429);
}

// Settings whose every value names the upload, with a key set that differs between uploads,
// so a mix of two uploads (or a merge) shows.
json settingsOf(int writer, int round) {
  // Writer 1 in round 2 gives the tag "w1r2", 3 + 3 % 4 = 6 numbered keys (key0 to key5) and a
  // filler of 2000 times 'b'.
  const std::string tag = "w" + std::to_string(writer) + "r" + std::to_string(round);
  json body = json::object();
  for (int k = 0; k < 3 + (writer + round) % 4; ++k) body["key" + std::to_string(k)] = tag;
  body["filler"] = std::string(2000, static_cast<char>('a' + writer));
  body["tag"] = tag;
  return body;
}

// Six threads, spread over both servers, upload to the same account and download after each
// upload. Each download must equal exactly one upload, and the settings left at the end must be
// some writer's last.
TEST_P(SeveralServers, ConcurrentUploadsNeverMixAndTheLastOneStays) {
  const std::string token = first_->registerAndLogin("olga", "olga@example.com", "", "pw");
  constexpr int kWriters = 6;
  constexpr int kRounds = 8;
  // Each thread adds only to its own slot, so no lock is needed, and the main thread reads the
  // slots after the joins.
  std::vector<std::string> failures[kWriters];
  std::vector<std::thread> writers;
  for (int w = 0; w < kWriters; ++w) {
    writers.emplace_back([&, w] {
      ServerProcess& server = w % 2 ? *second_ : *first_;
      for (int r = 0; r < kRounds; ++r) {
        if (codeOf(server.post("/m/api/upload_config", withCommonFields(settingsOf(w, r)),
                               token)) != 0) {
          failures[w].push_back("upload failed");
        }
        // Another writer may have uploaded in between, so this need not be the thread's own
        // upload. The tag says which one to rebuild and compare with.
        auto down = server.post("/m/api/download_config", withCommonFields({}), token);
        try {
          const json got = json::parse(down.body["data"].get<std::string>());
          // Whatever upload it is, it is one of them whole.
          const std::string tag = got["tag"];
          // Reads "w3r7" as writer 3, round 7. The writer is taken as a single digit, so kWriters
          // must not go above 10.
          const int writer = tag[1] - '0';
          const int round = std::stoi(tag.substr(3));
          if (got != settingsOf(writer, round)) failures[w].push_back("mixed: " + got.dump());
        } catch (const std::exception& e) {
          failures[w].push_back(std::string("unreadable download: ") + e.what());
        }
      }
    });
  }
  for (auto& t : writers) t.join();
  // The message is evaluated only when the check fails, so front() is not called on an empty list.
  for (const auto& f : failures) EXPECT_TRUE(f.empty()) << f.front();

  // Each writer's uploads come one after another, so what stays is some writer's last one.
  auto down = first_->post("/m/api/download_config", withCommonFields({}), token);
  const json last = json::parse(down.body["data"].get<std::string>());
  std::set<json> lastRounds;
  // The candidates are the uploads tagged w0r7 to w5r7.
  for (int w = 0; w < kWriters; ++w) lastRounds.insert(settingsOf(w, kRounds - 1));
  EXPECT_TRUE(lastRounds.contains(last)) << last["tag"];
}

INSTANTIATE_TEST_SUITE_P(Backends, SeveralServers, ::testing::ValuesIn(allBackends()), backendName);

}  // namespace
