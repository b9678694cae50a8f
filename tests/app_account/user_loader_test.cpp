// Restoring and refreshing the logged-in user ("KUser", /m/api/user_info).
#include "common/user_loader.h"

#include "account_fixture.h"
#include "common/events.h"
#include "common/global.h"
#include "common/native_method.h"
#include "common/util.h"

using namespace polarune::app;
using Json = Request::Json;

namespace {

// Tests compare the stored text with the dump() of this object, so its keys and values must be
// just what saving a user writes. Its control of 0 is what the server's version changes.
const Json kStored = {{"id", 5},         {"device_id", "1765770000000"},
                      {"type", 0},       {"user_name", "alice"},
                      {"phone", ""},     {"email", "alice@example.com"},
                      {"status", 0},     {"create_time", "2026-12-01 10:00:00"},
                      {"token", "aaaa"}, {"control", 0}};

// The same user with another control value. With 1 the user has the advanced permission, which
// tells a refreshed user from the stored one.
Json serverUser(int control) {
  Json u = kStored;
  u["control"] = control;
  return u;
}

// Wraps data in a successful answer. Null data still counts as success at the request level, so
// rejecting it is left to the code that reads the user.
std::string envelope(const Json& data) {
  return Json({{"code", 0}, {"data", data}, {"msg", ""}}).dump();
}

class UserLoaderTest : public AccountFixture {
 protected:
  void SetUp() override {
    AccountFixture::SetUp();
    // Counts login and logout events from here on. The handler writes to events_ through this, so
    // it must not run after the fixture is gone.
    subscription_ =
        eventBus.on<LoginOrLogoutEvent>([this](const LoginOrLogoutEvent&) { ++events_; });
  }
  void store(const std::string& text) { NativeMethod::instance().setString("KUser", text); }
  std::optional<std::string> stored() { return NativeMethod::instance().getString("KUser"); }

  int events_ = 0;
  // Declared after events_ and therefore destroyed before it.
  Subscription subscription_;
};

TEST_F(UserLoaderTest, NothingStoredMeansLoggedOutAndNoRequest) {
  // The absent case has to come first, because storing the empty text creates the key.
  for (bool setEmpty : {false, true}) {
    SCOPED_TRACE(setEmpty ? "empty text" : "absent");
    if (setEmpty) store("");
    loadUser();
    // Checked straight after loadUser(), without waiting, so a request that had only been started
    // would already show.
    EXPECT_EQ(Request::instance().outstanding(), 0);
    EXPECT_FALSE(Global::instance().user);
  }
  EXPECT_TRUE(server_.received().empty());
  EXPECT_EQ(events_, 0);
}

TEST_F(UserLoaderTest, ACorruptStoredUserIsClearedAndStartUpGoesOn) {
  // Covers text that is not JSON, JSON that is not an object, a control of the wrong type, and an
  // object cut short.
  for (const char* text :
       {"not json", "null", "[1]", R"({"control":"1","token":"t"})", "{\"id\":"}) {
    SCOPED_TRACE(text);
    store(text);
    loadUser();
    EXPECT_FALSE(Global::instance().user);
    // Clearing leaves an empty text under the key, which the next start treats like no user at
    // all.
    EXPECT_EQ(stored(), "");
    EXPECT_EQ(Request::instance().outstanding(), 0);
  }
  EXPECT_TRUE(server_.received().empty());
}

TEST_F(UserLoaderTest, RestoresAtOnceThenRefreshesFromTheServer) {
  server_.respondWith(envelope(serverUser(1)));
  store(kStored.dump());
  loadUser();
  // In use before the answer comes.
  ASSERT_TRUE(Global::instance().user);
  EXPECT_EQ(Global::instance().user->userName, "alice");
  // Restoring from the store raises no event. The one event counted at the end comes from the
  // server's answer.
  EXPECT_EQ(events_, 0);

  waitForExchanges();
  ASSERT_EQ(server_.received().size(), 1u);
  EXPECT_EQ(server_.received()[0].path, "/m/api/user_info");
  EXPECT_EQ(server_.received()[0].token, "aaaa");
  ASSERT_TRUE(Global::instance().user);
  EXPECT_TRUE(Global::instance().user->hasAdvancedPermission());
  EXPECT_EQ(stored(), serverUser(1).dump());
  EXPECT_EQ(events_, 1);
}

// The four answers are a refusal, a user with a field of the wrong type, a success without a user,
// and a body that is not JSON.
TEST_F(UserLoaderTest, AFailedOrUnreadableRefreshKeepsTheStoredUser) {
  const std::vector<std::string> answers = {
      R"({"code":401,"msg":"please log in again"})",
      envelope(Json{{"token", "aaaa"}, {"control", "1"}}),  // wrong type: not accepted
      envelope(nullptr),
      "garbage",
  };
  for (const auto& answer : answers) {
    SCOPED_TRACE(answer);
    server_.respondWith(answer);
    // Stored afresh in each round, so no answer is judged on what an earlier one left behind.
    store(kStored.dump());
    loadUser();
    waitForExchanges();
    ASSERT_TRUE(Global::instance().user);
    EXPECT_EQ(Global::instance().user->toJson(), kStored);
    EXPECT_EQ(stored(), kStored.dump());
  }
  EXPECT_EQ(events_, 0);
}

TEST_F(UserLoaderTest, LoadUserInfoNeedsATokenAndCallsDoneAfterTheEvent) {
  server_.respondWith(envelope(serverUser(1)));
  int done = 0;
  // Starts at -1, a value events_ cannot have, to mark that done has not run. Ending at 1 proves
  // that the event was raised before the callback.
  int eventsWhenDone = -1;
  auto onDone = [&] {
    ++done;
    eventsWhenDone = events_;
  };

  User noToken = User::fromJson(kStored).value();
  // A missing token and an empty one are both refused before a request is made. That done was not
  // called either shows later, when its count is 1 and not more.
  for (std::optional<std::string> token :
       {std::optional<std::string>(), std::optional<std::string>("")}) {
    noToken.token = token;
    Global::instance().user = noToken;
    Util::loadUserInfo(onDone);
    EXPECT_EQ(Request::instance().outstanding(), 0);
  }
  EXPECT_TRUE(server_.received().empty());

  Global::instance().user = User::fromJson(kStored).value();
  Util::loadUserInfo(onDone);
  waitForExchanges();
  EXPECT_EQ(done, 1);
  EXPECT_EQ(eventsWhenDone, 1);
  EXPECT_TRUE(Global::instance().user->hasAdvancedPermission());
  EXPECT_EQ(stored(), serverUser(1).dump());

  // A refusal calls nothing.
  server_.respondWith(R"({"code":401,"msg":"expired"})");
  Util::loadUserInfo(onDone);
  waitForExchanges();
  EXPECT_EQ(done, 1);
  EXPECT_EQ(events_, 1);
}

TEST_F(UserLoaderTest, ARefreshAnsweredAfterLogoutDoesNotLogTheUserBackIn) {
  server_.respondWith(envelope(serverUser(1)));
  Global::instance().user = User::fromJson(kStored).value();
  // Puts the user in the store first, so the empty text found at the end comes from the logout.
  saveUser();
  bool done = false;
  Util::loadUserInfo([&] { done = true; });
  // The user logs out before the answer is handled.
  Global::instance().user.reset();
  // Saving without a user writes an empty text. A late answer that was accepted would replace it.
  saveUser();
  waitForExchanges();
  EXPECT_FALSE(Global::instance().user);
  EXPECT_EQ(stored(), "");
  EXPECT_EQ(events_, 0);
  EXPECT_FALSE(done);
}

TEST_F(UserLoaderTest, AServerUserIsAcceptedOnlyWhenReadable) {
  // Called directly, without a request: no data, data that is not an object, and an id given as
  // text are each turned down without touching the user or raising an event.
  EXPECT_FALSE(acceptServerUser(std::nullopt));
  EXPECT_FALSE(acceptServerUser(Json("text")));
  EXPECT_FALSE(acceptServerUser(Json{{"id", "5"}}));
  EXPECT_FALSE(Global::instance().user);
  EXPECT_EQ(events_, 0);

  // A token alone is enough, since absent fields are allowed and only those of the wrong type are
  // refused.
  EXPECT_TRUE(acceptServerUser(Json{{"token", "t"}}));
  ASSERT_TRUE(Global::instance().user);
  EXPECT_EQ(events_, 1);
  // Stored with all ten keys, absent ones as null.
  EXPECT_EQ(Json::parse(stored().value()).size(), 10u);
}

}  // namespace
