// The registration form: the e-mail pattern, the confirmation check, the shared eye flag and
// a registration against the reference server.
#include "components/register_page.h"
#include "common/global.h"
#include "common/my_localizations.h"
#include "common/request.h"
#include "components/pop_route.h"
#include "settings_fixture.h"

#include <QLabel>
#include <QLineEdit>

namespace polarune::app {
namespace {

struct EmailCase {
  const char* text;
  bool passes;
};

TEST(EmailPattern, MatchesAnAddressAnywhereInTheText) {
  const EmailCase cases[] = {
      {"a@b.c", true},
      {"zoe.smith+tag@mail.example.com", true},
      {"  a@b.c  ", true},      // blanks around the address
      {"mail: a@b.c", true},    // the pattern may match inside the text
      {"a@b.c.", true},         // the trailing dot is simply not part of the match
      {"a@bc", false},          // no dot after the at sign
      {"@b.c", false},          // nothing before the at sign
      {"a@.c", false},          // a label must start with a letter or digit
      {"a@b-.c", false},        // nor end with a hyphen
      {"a.@b.c", false},        // a dot must be followed by more of the name
      {"\xC3\xA9@b.c", false},  // \w is ASCII: "é" is no name character
      {"\xE5\x90\x8D@\xE5\x9F\x9F.cn", false},
      {"", false},
  };
  for (const EmailCase& c : cases) {
    EXPECT_EQ(containsEmailAddress(QString::fromUtf8(c.text)), c.passes) << c.text;
  }
}

class RegisterPageTest : public SettingsScreensTest {
 protected:
  RegisterPage* openRegister() {
    showWindow();
    RegisterPage::open(window.get());
    return window->findChild<RegisterPage*>();
  }
  void fill(RegisterPage* page, const QString& email, const QString& password,
            const QString& confirm) {
    enter(child<MyTextField>(page, "emailTextField"), email);
    enter(child<MyTextField>(page, "passwordTextField"), password);
    enter(child<MyTextField>(page, "confirmTextField"), confirm);
  }
  bool routeOpen() const { return !PopRoute::routes(window.get()).isEmpty(); }
};

TEST_F(RegisterPageTest, InvalidAddressIsRefusedWithItsUntranslatedMessage) {
  MyLocalizations::instance().setTable("en", {{"请输入密码", "Please enter the password"}});
  Global::instance().config.langCode = "en";
  RegisterPage* page = openRegister();
  fill(page, "zoe@example", "pw", "");
  press(child<QPushButton>(page, "registerButton"));
  auto* emailError = child<QLabel>(page, "emailErrorLabel");
  EXPECT_TRUE(emailError->isVisible());
  EXPECT_EQ(emailError->text(), "请输入正确的邮箱地址");
  EXPECT_EQ(child<QLabel>(page, "confirmErrorLabel")->text(), "Please enter the password");
  EXPECT_EQ(Request::instance().outstanding(), 0);
}

TEST_F(RegisterPageTest, ChangingThePasswordAfterTheConfirmationFailsUntilBothAgree) {
  server();
  RegisterPage* page = openRegister();
  fill(page, "zoe@example.com", "pw1234", "pw1234");
  enter(child<MyTextField>(page, "passwordTextField"), "pw12345");
  press(child<QPushButton>(page, "registerButton"));
  auto* confirmError = child<QLabel>(page, "confirmErrorLabel");
  EXPECT_TRUE(confirmError->isVisible());
  EXPECT_EQ(confirmError->text(), "2次输入的密码不一致");
  EXPECT_EQ(Request::instance().outstanding(), 0);

  enter(child<MyTextField>(page, "confirmTextField"), "pw12345");
  press(child<QPushButton>(page, "registerButton"));
  EXPECT_FALSE(confirmError->isVisible());
  waitForExchanges();
  EXPECT_TRUE(notices().empty());
  EXPECT_FALSE(routeOpen());
  // Registered, not logged in; the account works with the final password.
  EXPECT_FALSE(Global::instance().user.has_value());
  const ApiReply login = server().post(
      "/m/api/login", withCommonFields({{"username", "zoe@example.com"}, {"password", "pw12345"}}));
  EXPECT_EQ(login.body["code"], 0) << login.body.dump();
}

TEST_F(RegisterPageTest, ServerRefusalIsShownAndThePageStays) {
  server().registerAndLogin("zoe", "zoe@example.com", "", "pw");
  RegisterPage* page = openRegister();
  enter(child<MyTextField>(page, "userNameTextField"), "zoe");
  fill(page, "zoe@example.com", "pw", "pw");
  press(child<QPushButton>(page, "registerButton"));
  waitForExchanges();
  ASSERT_EQ(notices().size(), 1u);
  EXPECT_FALSE(notices()[0].isEmpty());
  EXPECT_TRUE(routeOpen());
}

TEST_F(RegisterPageTest, OneEyeFlagForBothPasswordFields) {
  RegisterPage* page = openRegister();
  QLineEdit* password = child<MyTextField>(page, "passwordTextField")->lineEdit();
  QLineEdit* confirm = child<MyTextField>(page, "confirmTextField")->lineEdit();
  child<QAction>(page, "confirmEyeAction")->trigger();
  EXPECT_EQ(password->echoMode(), QLineEdit::Normal);
  EXPECT_EQ(confirm->echoMode(), QLineEdit::Normal);
  child<QAction>(page, "passwordEyeAction")->trigger();
  EXPECT_EQ(password->echoMode(), QLineEdit::Password);
  EXPECT_EQ(confirm->echoMode(), QLineEdit::Password);
}

}  // namespace
}  // namespace polarune::app
