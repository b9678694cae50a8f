// The login form against the reference account server: checks, a login by name, the server's
// refusal shown unchanged, a late answer after closing, the eye button and the page swap.
#include "components/login_page.h"
#include "common/global.h"
#include "common/request.h"
#include "common/util.h"
#include "components/pop_route.h"
#include "components/register_page.h"
#include "settings_fixture.h"

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QTest>
#include <QToolButton>

namespace polarune::app {
namespace {

// Drives the login page as a user does, with clicks and keys in a route over the fixture's window,
// and judges a login by what it leaves behind: the user in Global, the stored "KUser" record, the
// login event, the notices and the routes still open. Tests that log in first create their account
// on the server process. The answer arrives later, so waitForExchanges() has to stand between the
// press and any check of the result. Checks that nothing was sent read the count of outstanding
// requests instead.
class LoginPageTest : public SettingsScreensTest {
 protected:
  // The window is shown first, since visibility and focus checks need a shown window. The page is
  // then looked up by type under the window, and the result is null if none was opened.
  LoginPage* openLogin() {
    showWindow();
    LoginPage::open(window.get());
    return window->findChild<LoginPage*>();
  }
  // True for a route of any kind, so after a swap to another page it does not tell which one is
  // open.
  bool routeOpen() const { return !PopRoute::routes(window.get()).isEmpty(); }
};

TEST_F(LoginPageTest, BothFieldsEmptyShowBothMessagesAndSendNothing) {
  LoginPage* page = openLogin();
  press(child<QPushButton>(page, "loginButton"));
  auto* accountError = child<QLabel>(page, "accountErrorLabel");
  auto* passwordError = child<QLabel>(page, "passwordErrorLabel");
  EXPECT_TRUE(accountError->isVisible());
  EXPECT_EQ(accountError->text(), "请输入用户名、手机号或邮箱");
  EXPECT_TRUE(passwordError->isVisible());
  EXPECT_EQ(passwordError->text(), "请输入密码");
  // Read right after the press, without waiting for exchanges, so a request started by it would
  // still be counted.
  EXPECT_EQ(Request::instance().outstanding(), 0);

  // Filling one field clears its message on the next press only.
  enter(child<MyTextField>(page, "accountTextField"), "zoe");
  EXPECT_TRUE(accountError->isVisible());
  press(child<QPushButton>(page, "loginButton"));
  EXPECT_FALSE(accountError->isVisible());
  EXPECT_TRUE(passwordError->isVisible());
  // One empty field is enough to hold the request back, even with the other one filled.
  EXPECT_EQ(Request::instance().outstanding(), 0);
  EXPECT_TRUE(routeOpen());
}

TEST_F(LoginPageTest, LoginByNameStoresTheUserAndGrantedPermissionArrivesOnRefresh) {
  ServerProcess& srv = server();
  srv.registerAndLogin("zoe", "zoe@example.com", "13900000000", "pw1234");
  LoginPage* page = openLogin();
  enter(child<MyTextField>(page, "accountTextField"), "zoe");
  enter(child<MyTextField>(page, "passwordTextField"), "pw1234");
  press(child<QPushButton>(page, "loginButton"));
  waitForExchanges();

  ASSERT_TRUE(Global::instance().user.has_value());
  EXPECT_EQ(Global::instance().user->userName, "zoe");
  const auto stored = storedJson("KUser");
  ASSERT_TRUE(stored.has_value());
  // The stored record must carry the same token as the user in memory.
  EXPECT_EQ((*stored)["token"], Global::instance().user->token.value());
  EXPECT_EQ(eventsSeen("LoginOrLogoutEvent"), 1);
  EXPECT_FALSE(routeOpen());
  EXPECT_TRUE(notices().empty());
  // The starting point for the second half: a new account lacks the permission, so its later
  // presence comes from the grant.
  EXPECT_FALSE(Global::instance().user->hasAdvancedPermission());

  // The administrator grants the advanced permission; the next refresh unlocks it.
  ASSERT_EQ(runServerCommand({"--db", srv.database(), "grant", "zoe"}).exitCode, 0);
  // The callback sets this local by reference, so the exchanges must finish before the test
  // returns.
  bool refreshed = false;
  Util::loadUserInfo([&] { refreshed = true; });
  waitForExchanges();
  EXPECT_TRUE(refreshed);
  EXPECT_TRUE(Global::instance().user->hasAdvancedPermission());
  EXPECT_EQ((*storedJson("KUser"))["control"], 1);
}

// The whole login from the keyboard: the page opens with the focus in the name field,
// Return there moves to the password, Return in the password logs in.
TEST_F(LoginPageTest, KeyboardOnlyLoginStartsInTheNameFieldAndReturnSubmits) {
  server().registerAndLogin("zoe", "zoe@example.com", "", "pw1234");
  LoginPage* page = openLogin();
  QLineEdit* name = child<MyTextField>(page, "accountTextField")->lineEdit();
  QLineEdit* password = child<MyTextField>(page, "passwordTextField")->lineEdit();
  // Focus may arrive only once the event loop has run, so it is polled for up to two seconds; a
  // failure names the widget that holds it instead.
  ASSERT_TRUE(QTest::qWaitFor([&] { return name->hasFocus(); }, 2000))
      << (QApplication::focusWidget() ? QApplication::focusWidget()->objectName().toStdString()
                                      : std::string("no focus"));
  // Keys go to whichever widget has the focus, not to a named field, so a focus that failed to
  // move would put the text in the wrong place and fail the test.
  QTest::keyClicks(QApplication::focusWidget(), "zoe");
  QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
  EXPECT_TRUE(password->hasFocus());
  // Return in the name field only moved the focus; no request has started yet.
  EXPECT_EQ(Request::instance().outstanding(), 0);
  QTest::keyClicks(QApplication::focusWidget(), "pw1234");
  QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
  waitForExchanges();
  ASSERT_TRUE(Global::instance().user.has_value());
  EXPECT_EQ(Global::instance().user->userName, "zoe");
  EXPECT_FALSE(routeOpen());
}

TEST_F(LoginPageTest, RefusalIsShownUnchangedAndThePageKeepsItsInput) {
  server().registerAndLogin("zoe", "zoe@example.com", "", "pw1234");
  LoginPage* page = openLogin();
  enter(child<MyTextField>(page, "accountTextField"), "zoe");
  enter(child<MyTextField>(page, "passwordTextField"), "wrong");
  press(child<QPushButton>(page, "loginButton"));
  waitForExchanges();

  // The same wrong password is posted straight to the server, and its "msg" is the expected
  // notice, so the test holds no copy of the wording.
  const ApiReply direct =
      server().post("/m/api/login", withCommonFields({{"username", "zoe"}, {"password", "wrong"}}));
  ASSERT_EQ(notices().size(), 1u);
  EXPECT_EQ(notices()[0].toStdString(), direct.body["msg"].get<std::string>());
  EXPECT_FALSE(Global::instance().user.has_value());
  EXPECT_FALSE(storedJson("KUser").has_value());
  EXPECT_TRUE(routeOpen());
  EXPECT_EQ(child<MyTextField>(page, "accountTextField")->text(), "zoe");
}

TEST_F(LoginPageTest, AnswerAfterClosingStillLogsInWithoutTouchingThePage) {
  server().registerAndLogin("zoe", "zoe@example.com", "", "pw1234");
  LoginPage* page = openLogin();
  // The account field takes the e-mail address here, where the other tests type the name.
  enter(child<MyTextField>(page, "accountTextField"), "zoe@example.com");
  enter(child<MyTextField>(page, "passwordTextField"), "pw1234");
  press(child<QPushButton>(page, "loginButton"));
  // Closed before waitForExchanges(), while the answer is still due. The page pointer is not used
  // after this.
  QTest::mouseClick(child<QToolButton>(page, "closeButton"), Qt::LeftButton);
  EXPECT_FALSE(routeOpen());
  waitForExchanges();

  ASSERT_TRUE(Global::instance().user.has_value());
  EXPECT_TRUE(storedJson("KUser").has_value());
  EXPECT_EQ(eventsSeen("LoginOrLogoutEvent"), 1);
  EXPECT_TRUE(notices().empty());
}

TEST_F(LoginPageTest, EyeFlipsHiddenTextAndForgotPasswordOnlyCloses) {
  LoginPage* page = openLogin();
  QLineEdit* edit = child<MyTextField>(page, "passwordTextField")->lineEdit();
  EXPECT_EQ(edit->echoMode(), QLineEdit::Password);
  // The eye is an action inside the line edit, not a button, so it is triggered directly.
  auto* eye = child<QAction>(page, "passwordEyeAction");
  eye->trigger();
  EXPECT_EQ(edit->echoMode(), QLineEdit::Normal);
  eye->trigger();
  EXPECT_EQ(edit->echoMode(), QLineEdit::Password);

  press(child<QPushButton>(page, "forgotPasswordButton"));
  EXPECT_FALSE(routeOpen());
  EXPECT_EQ(Request::instance().outstanding(), 0);
}

TEST_F(LoginPageTest, RegisterLinkReplacesTheLoginPage) {
  LoginPage* page = openLogin();
  press(child<QPushButton>(page, "registerLinkButton"));
  const QVector<PopRoute*> open = PopRoute::routes(window.get());
  // Exactly one route shows that the register page took the login page's place and was not stacked
  // on it.
  ASSERT_EQ(open.size(), 1);
  EXPECT_NE(open[0]->findChild<RegisterPage*>(), nullptr);
  EXPECT_EQ(open[0]->findChild<LoginPage*>(), nullptr);

  auto* reg = open[0]->findChild<RegisterPage*>();
  press(child<QPushButton>(reg, "loginLinkButton"));
  // The routes are read anew, since the list taken before the swap may name a route that is gone.
  const QVector<PopRoute*> again = PopRoute::routes(window.get());
  ASSERT_EQ(again.size(), 1);
  EXPECT_NE(again[0]->findChild<LoginPage*>(), nullptr);
}

}  // namespace
}  // namespace polarune::app
