/*
 * Checks how User and Fan records are written as JSON and how strictly User is read. Whole dumps
 * are compared as text, which works because ordered_json keeps keys in insertion order. The Fan
 * record carries a translated mode name, so its test sets up Global and the localization table
 * first and clears both afterwards.
 */
#include <gtest/gtest.h>

#include "common/global.h"
#include "common/my_localizations.h"
#include "models/fan.h"
#include "models/user.h"

namespace polarune::app {
namespace {

using json = nlohmann::ordered_json;

TEST(UserTest, ReadsKnownKeysAndWritesAllTenInOrder) {
  // The unknown key "extra" does not fail the read and is gone from the output.
  auto u = User::fromJson(
      json::parse(R"({"id":7,"device_id":"d","type":1,"user_name":"ann","phone":"1","email":"a@b",)"
                  R"("status":0,"create_time":"2021-01-01","token":"t","control":1,"extra":[1]})"));
  ASSERT_TRUE(u);
  EXPECT_TRUE(u->hasAdvancedPermission());
  EXPECT_EQ(u->toJson().dump(),
            R"({"id":7,"device_id":"d","type":1,"user_name":"ann","phone":"1","email":"a@b",)"
            R"("status":0,"create_time":"2021-01-01","token":"t","control":1})");

  // An explicit null and a missing key are read alike, and both are written back as null.
  auto onlyToken = User::fromJson(json::parse(R"({"token":"abc","phone":null})"));
  ASSERT_TRUE(onlyToken);
  EXPECT_FALSE(onlyToken->hasAdvancedPermission());
  EXPECT_EQ(onlyToken->toJson().dump(),
            R"({"id":null,"device_id":null,"type":null,"user_name":null,"phone":null,)"
            R"("email":null,"status":null,"create_time":null,"token":"abc","control":null})");
}

TEST(UserTest, AnyWrongTypeFailsTheWholeRecord) {
  // One bad field is enough: a text control rejects the record although its token is fine. The
  // last three inputs are valid JSON but not objects.
  for (const char* text : {R"({"control":"1","token":"t"})", R"({"id":"7"})", R"({"token":5})",
                           R"({"user_name":["a"]})", R"({"status":1.5})", R"({"type":true})",
                           R"("user")", "[]", "null"}) {
    EXPECT_FALSE(User::fromJson(json::parse(text))) << text;
  }
}

TEST(FanTest, JsonFormOfAFreshRecord) {
  Global::instance().reset();
  MyLocalizations::instance().setTable("en", {{"设备未连接", "Not connected"}});
  Global::instance().config.langCode = "en";
  Fan fan;
  EXPECT_EQ(fan.toJson().dump(),
            R"({"version":0,"panelTemp":0,"mode":-1,"docTemp":0,"movieTemp":0,"experTemp":0,)"
            R"("envTemp":0,"hotTemp":0,"letftPanelTemp":0,"rightPanelTemp":0,"power":0.0,)"
            R"("lastMode":0,"cpuTemp":0.0,"modeName":"Not connected"})");
  MyLocalizations::instance().clear();
  Global::instance().reset();
}

}  // namespace
}  // namespace polarune::app
