// Request.post against a real HTTP server on loopback.
#include <QTcpServer>
#include <QTest>
#include <atomic>
#include <condition_variable>

#include "account_fixture.h"
#include "common/global.h"
#include "common/native_method.h"
#include "common/storage_manager.h"

using namespace polarune::app;
using Json = Request::Json;

namespace {

// What the callbacks of one exchange saw.
struct Outcome {
  // Counts rather than flags, so a callback that runs twice shows up as 2. Both at zero means that
  // neither callback ran, which is itself an expected result for some bodies.
  int successes = 0;
  int failures = 0;
  // Empty both when no success came and when a success carried no data, so read it together with
  // successes. A JSON null is a held value and differs from empty.
  std::optional<Json> data;
  std::string message;
};

class RequestTest : public AccountFixture {
 protected:
  // Sends without waiting; the outcome outlives the test's own frame, so an answer that
  // arrives late still has somewhere to land.
  std::shared_ptr<Outcome> send(const std::string& path, Json& params) {
    // Both callbacks hold their own copy of this pointer, so the counters live as long as the test
    // or either callback needs them.
    auto out = std::make_shared<Outcome>();
    Request::instance().post(
        nullptr, path, params,
        [out](const std::optional<Json>& data) {
          ++out->successes;
          out->data = data;
        },
        [out](const std::string& message) {
          ++out->failures;
          out->message = message;
        });
    return out;
  }
  // Returns a copy taken once the wait is over. A callback that runs later is not seen in it, so a
  // test that watches for late answers has to use send() and keep the shared outcome.
  Outcome post(const std::string& path, Json& params) {
    auto out = send(path, params);
    waitForExchanges();
    return *out;
  }
  Outcome post(const std::string& path) {
    // Needs a name because post() takes the parameters by non-const reference, to which a
    // temporary cannot bind.
    Json params = Json::object();
    return post(path, params);
  }
};

TEST_F(RequestTest, SendsTheTokenHeaderOnlyWhenAUserWithATokenIsLoaded) {
  server_.respondWith(R"({"code":0})");
  struct Case {
    const char* name;
    std::optional<User> user;
    std::optional<std::string> header;
  };
  User withToken;
  withToken.token = "0123abcd";
  User withoutToken;
  withoutToken.userName = "nobody";
  const std::vector<Case> cases = {
      {"no user", std::nullopt, std::nullopt},
      {"user with token", withToken, "0123abcd"},
      {"user without token", withoutToken, std::nullopt},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Assigned in each round, also with nullopt, so the token of one case cannot carry over into
    // the next. The case without a token comes right after the one that has it.
    Global::instance().user = c.user;
    post("/m/api/user_info");
    ASSERT_FALSE(server_.received().empty());
    // Compares optionals: an expected nullopt matches only a missing header, so a header sent with
    // empty text would fail here.
    EXPECT_EQ(server_.received().back().token, c.header);
  }
}

TEST_F(RequestTest, AppendsTheCommonFieldsAfterTheCallersOwnKeys) {
  server_.respondWith(R"({"code":0})");
  Global& g = Global::instance();
  // The names on the wire differ from the members: softVersion travels as "version",
  // softBuildVersion as "build" and fan.version as "dev_version".
  g.softVersion = "1.2.3";
  g.softBuildVersion = "2110121025";
  g.fan.version = 4;
  g.serialNumber = "1765770000000";
  g.platform = "Linux 6.1.0";

  Json params = {{"username", "alice"}, {"password", "pw"}};
  post("/m/api/login", params);

  const Json expected = {{"username", "alice"},      {"password", "pw"},
                         {"version", "1.2.3"},       {"build", "2110121025"},
                         {"dev_version", 4},         {"serial_number", "1765770000000"},
                         {"platform", "Linux 6.1.0"}};
  // The common fields follow the caller's own, in this order; the caller's map stays as given.
  EXPECT_EQ(params, Json({{"username", "alice"}, {"password", "pw"}}));
  // A local copy, so the reference into it below stays valid whatever the server records
  // afterwards.
  const auto received = server_.received();
  ASSERT_EQ(received.size(), 1u);
  const auto& seen = received[0];
  EXPECT_EQ(seen.path, "/m/api/login");
  EXPECT_EQ(seen.contentType, "application/json; charset=utf-8");
  EXPECT_EQ(Json::parse(seen.body), expected);
}

// Sets nothing in Global itself and so relies on its starting values: the two software version
// fields go out as null, the serial number and platform as empty text, the fan version as 0.
TEST_F(RequestTest, StartUpValuesTravelAsNullEmptyAndZero) {
  server_.respondWith(R"({"code":0})");
  Json params = {{"version", "caller's"}};
  post("/m/api/user_info", params);
  // An existing key of the same name is overwritten.
  EXPECT_EQ(Json::parse(server_.received().at(0).body), Json({{"version", nullptr},
                                                              {"build", nullptr},
                                                              {"dev_version", 0},
                                                              {"serial_number", ""},
                                                              {"platform", ""}}));
}

// Success takes status 200 and a numeric code equal to zero: 0 and 0.0 pass, while "0", 401 and a
// missing code fail. With status 200, a body that is not a JSON object runs neither callback. With
// 404 or 500 the failure callback runs even if the body says code 0.
TEST_F(RequestTest, FollowsTheEnvelopeRules) {
  struct Case {
    int status;
    std::string body;
    int successes;
    int failures;
    // Json(nullptr) expects an explicit "data":null, whereas nullopt expects the key to be absent.
    std::optional<Json> data;  // for a success
    // Left empty when the wording is not fixed. The test then asks only for some text, as with
    // {"code":1}, which brings no msg of its own.
    std::string message;       // for a failure, when fixed
  };
  const std::vector<Case> cases = {
      {200, R"({"code":0,"data":{"id":7},"msg":""})", 1, 0, Json{{"id", 7}}, ""},
      {200, R"({"code":0,"data":"{\"a\":1}"})", 1, 0, Json("{\"a\":1}"), ""},
      {200, R"({"code":0,"data":null})", 1, 0, Json(nullptr), ""},
      {200, R"({"code":0})", 1, 0, std::nullopt, ""},
      {200, R"({"code":0.0,"data":[]})", 1, 0, Json::array(), ""},
      {200, R"({"code":"0","data":{},"msg":"code as text"})", 0, 1, {}, "code as text"},
      {200, R"({"code":401,"msg":"please log in first"})", 0, 1, {}, "please log in first"},
      {200, R"({"data":{},"msg":"no code"})", 0, 1, {}, "no code"},
      {200, R"({"code":1})", 0, 1, {}, ""},
      {200, "not json", 0, 0, {}, ""},
      {200, "", 0, 0, {}, ""},
      {200, "null", 0, 0, {}, ""},
      {200, "[1,2]", 0, 0, {}, ""},
      {200, "\"text\"", 0, 0, {}, ""},
      {500, R"({"code":0,"data":{}})", 0, 1, {}, ""},
      {404, R"({"code":0})", 0, 1, {}, ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.status) + " " + c.body);
    // Captures the case by value, because the handler stays installed after this round of the loop
    // has ended.
    server_.respond([c](const httplib::Request&, httplib::Response& res) {
      res.status = c.status;
      res.set_content(c.body, "text/html");  // the declared type does not matter
    });
    const Outcome out = post("/m/api/any");
    EXPECT_EQ(out.successes, c.successes);
    EXPECT_EQ(out.failures, c.failures);
    if (c.successes) {
      EXPECT_EQ(out.data, c.data);
    }
    if (c.failures) {
      EXPECT_FALSE(out.message.empty());
      if (!c.message.empty()) {
        EXPECT_EQ(out.message, c.message);
      }
    }
  }
}

TEST_F(RequestTest, FollowsRedirects) {
  server_.respond([](const httplib::Request& req, httplib::Response& res) {
    if (req.path == "/m/api/old") {
      // A 307 tells the client to repeat the same method with the same body, whereas clients
      // commonly turn a POST into a GET after a 302.
      res.status = 307;
      // A path without a host, so the client has to resolve it against the address it first asked.
      res.set_header("Location", "/m/api/new");
    } else {
      res.set_content(R"({"code":0,"data":"moved"})", "application/json");
    }
  });
  const Outcome out = post("/m/api/old");
  EXPECT_EQ(out.successes, 1);
  EXPECT_EQ(out.data, Json("moved"));
  // Both hops are recorded, the old path first. Entry 1 is therefore the repeated request, and
  // finding dev_version in it shows that the body was sent again.
  ASSERT_EQ(server_.received().size(), 2u);
  EXPECT_EQ(Json::parse(server_.received()[1].body)["dev_version"], 0);
}

TEST_F(RequestTest, UnreachableServerIsAFailure) {
  int port = 0;
  {
    // Listening without naming a port lets the system pick a free one. The number has to be read
    // before the inner scope ends, since a closed server no longer reports it.
    QTcpServer probe;
    ASSERT_TRUE(probe.listen(QHostAddress::LocalHost));
    port = probe.serverPort();
  }  // closed again: nothing listens there now
  // Requests take their address from this stored string, so the post below goes to the closed port
  // instead of the test server.
  NativeMethod::instance().setString(Request::kBaseUrlKey,
                                     "http://127.0.0.1:" + std::to_string(port));
  const Outcome out = post("/m/api/login");
  EXPECT_EQ(out.successes, 0);
  EXPECT_EQ(out.failures, 1);
  EXPECT_FALSE(out.message.empty());
}

TEST_F(RequestTest, TimesOutAndDropsTheLateAnswer) {
  Request::instance().setTimeout(std::chrono::milliseconds(300));
  // The server holds its answer until the client has given up, then sends a success.
  std::mutex m;
  std::condition_variable cv;
  // Guarded by m. The handler waits on it as a predicate, so it copes with spurious wake-ups and
  // with a release that came before the wait began.
  bool release = false;
  std::atomic<bool> answered{false};
  // Runs on a server thread and captures the test's locals by reference, so the test must not
  // return while it is still running.
  server_.respond([&](const httplib::Request&, httplib::Response& res) {
    {
      std::unique_lock lock(m);
      cv.wait(lock, [&] { return release; });
    }
    res.set_content(R"({"code":0,"data":{}})", "application/json");
    // Last touch of the test's locals: once the test sees it, it may return and end them.
    answered = true;
  });

  Json params = Json::object();
  // Uses send() because the counters are checked twice, once after the timeout and again after the
  // late answer. The copy from post() would stay frozen at the first state.
  const auto out = send("/m/api/user_info", params);
  // Comes back through the client's timeout alone, as the server is still holding its answer at
  // this point.
  waitForExchanges();
  EXPECT_EQ(out->failures, 1);
  EXPECT_NE(out->message.find("300 ms"), std::string::npos) << out->message;

  {
    std::lock_guard lock(m);
    release = true;
  }
  cv.notify_all();
  waitFor([&] { return answered.load(); });
  // Waits with the event loop running, so a late reply could really be delivered. A plain sleep
  // would hold it back and prove nothing.
  QTest::qWait(200);  // give a late answer every chance to arrive
  EXPECT_EQ(out->successes, 0);
  EXPECT_EQ(out->failures, 1);
}

TEST_F(RequestTest, BaseUrlDefaultsToTheLocalServerAndIsWrittenForEditing) {
  // Moves to a new, empty settings file, as a server address already stored in the old one would
  // hide the default.
  StorageManager::close();
  bool open = false;
  StorageOptions options;
  options.iniPath = sandbox_->path("fresh.ini");
  options.useKeyring = false;
  StorageManager::init([&open] { open = true; }, options);
  // Opening reports back through the callback, so the settings are not read until it has run.
  waitFor([&] { return open; });

  EXPECT_EQ(Request::instance().baseUrl(), "http://127.0.0.1:8787");
  EXPECT_EQ(NativeMethod::instance().getString("KServerUrl"), "http://127.0.0.1:8787");
  NativeMethod::instance().setString("KServerUrl", "https://accounts.example.com:9000/");
  // The trailing slash is dropped, so that joining the base with a path such as "/m/api/login"
  // does not give two slashes.
  EXPECT_EQ(Request::instance().baseUrl(), "https://accounts.example.com:9000");
}

}  // namespace
