// The home page's widgets: tabs, login area, banners, pressing the real buttons.
#include "home_fixture.h"

#include "common/events.h"
#include "common/my_localizations.h"
#include "common/request.h"
#include "components/carousel.h"
#include "components/pop_route.h"
#include "screens/my_home_page.h"

#include "loopback_server.h"

#include <QApplication>
#include <QLabel>
#include <QPushButton>
#include <QTabBar>
#include <QTest>
#include <QToolButton>

#include <algorithm>
#include <future>

#include <gmock/gmock.h>

namespace polarune::app {
namespace {

using namespace std::chrono_literals;
using ::testing::ElementsAre;

class HomePageTest : public HomeTest {
 protected:
  static std::vector<std::string> tabTexts(MyHomePage* page) {
    std::vector<std::string> out;
    for (int i = 0; i < page->tabBar()->count(); ++i)
      out.push_back(page->tabBar()->tabText(i).toStdString());
    return out;
  }
  static User user(const std::string& name) {
    User u;
    u.userName = name;
    u.token = "t-1";
    return u;
  }
};

TEST_F(HomePageTest, OnlyATabTapChangesThePage) {
  auto* page = show(new MyHomePage);
  EXPECT_THAT(tabTexts(page), ElementsAre("蓝牙连接", "手动控制", "联机控制", "高级设置", "监控"));
  EXPECT_EQ(page->pageArea()->currentIndex(), 0);
  for (int i : {2, 1, 3, 4, 0}) {
    const QRect r = page->tabBar()->tabRect(i);
    QTest::mouseClick(page->tabBar(), Qt::LeftButton, {}, r.center());
    EXPECT_EQ(page->pageArea()->currentIndex(), i);
  }
}

// A page is made when its tab is first opened, in its own place: in the page area, and in the
// Tab chain after the tab row and the login area, before the carousel's buttons at the top.
TEST_F(HomePageTest, APageMadeWhenItsTabIsFirstOpenedTakesItsPlace) {
  auto* page = show(new MyHomePage);
  for (int i = 1; i < MyHomePage::kTabCount; ++i) EXPECT_FALSE(page->pageMade(i)) << i;
  for (int tab : {2, 4, 1, 3}) {
    SCOPED_TRACE(testing::Message() << "tab " << tab);
    QTest::mouseClick(page->tabBar(), Qt::LeftButton, {}, page->tabBar()->tabRect(tab).center());
    ASSERT_TRUE(page->pageMade(tab));
    EXPECT_EQ(page->pageArea()->count(), MyHomePage::kTabCount);
    EXPECT_EQ(page->pageArea()->currentWidget(), page->page(tab));
    EXPECT_TRUE(page->page(tab)->isVisible());

    std::vector<QWidget*> chain;
    for (QWidget* w = page->tabBar()->nextInFocusChain(); w != page->tabBar();
         w = w->nextInFocusChain()) {
      chain.push_back(w);
    }
    auto at = [&](QWidget* w) { return std::find(chain.begin(), chain.end(), w) - chain.begin(); };
    const auto carousel = at(child<QToolButton>(page, "carouselNextButton"));
    const auto login = at(child<QPushButton>(page, "loginButton"));
    int focusable = 0;
    for (QWidget* w : page->page(tab)->findChildren<QWidget*>()) {
      // A combo box's list is a window of its own, with its own chain.
      if (!(w->focusPolicy() & Qt::TabFocus) || w->window() != page->window()) continue;
      ++focusable;
      EXPECT_GT(at(w), login) << w->objectName().toStdString();
      EXPECT_LT(at(w), carousel) << w->objectName().toStdString();
    }
    EXPECT_GT(focusable, 0);
  }
}

// The advanced manual view is closed by a logout also when the manual control page was never
// made, and the stored settings say so.
TEST_F(HomePageTest, ALogoutClosesTheAdvancedManualViewOfAPageNeverMade) {
  global.user = user("alice");
  global.user->control = 1;
  global.config.manualControlIsAdvanced = true;
  auto* page = show(new MyHomePage);
  ASSERT_FALSE(page->pageMade(1));
  QTest::mouseClick(child<QPushButton>(page, "logoutButton"), Qt::LeftButton);
  pump();
  EXPECT_FALSE(global.config.manualControlIsAdvanced);
  EXPECT_FALSE(page->pageMade(1));
}

TEST_F(HomePageTest, LanguageChangeRetitlesTheTabsAtOnce) {
  auto* page = show(new MyHomePage);
  MyLocalizations::instance().setTable("en", {{"蓝牙连接", "Bluetooth"},
                                              {"手动控制", "Manual"},
                                              {"联机控制", "Online"},
                                              {"高级设置", "Advanced"},
                                              {"监控", "Monitor"},
                                              {"登录", "Log in"}});
  global.config.langCode = "en";
  eventBus.fire(LangChangeEvent{});
  EXPECT_THAT(tabTexts(page), ElementsAre("Bluetooth", "Manual", "Online", "Advanced", "Monitor"));
  EXPECT_EQ(child<QPushButton>(page, "loginButton")->text(), "Log in");
}

TEST_F(HomePageTest, LoginAreaFollowsTheUser) {
  auto* page = show(new MyHomePage);
  EXPECT_NE(child<QPushButton>(page, "loginButton"), nullptr);
  EXPECT_EQ(child<QPushButton>(page, "logoutButton"), nullptr);

  global.user = user("alice");
  eventBus.fire(LoginOrLogoutEvent{});
  pump();
  ASSERT_NE(child<QLabel>(page, "greetingLabel"), nullptr);
  EXPECT_EQ(child<QLabel>(page, "greetingLabel")->text(), "欢迎您， alice");
  EXPECT_NE(child<QPushButton>(page, "standbyButton"), nullptr);
}

TEST_F(HomePageTest, LogOutClearsTheStoredUserThenTellsTheScreens) {
  global.user = user("alice");
  NativeMethod::instance().setString("KUser", "{\"userName\":\"alice\"}");
  auto* page = show(new MyHomePage);
  int events = 0;
  Subscription s = eventBus.on<LoginOrLogoutEvent>([&](const LoginOrLogoutEvent&) {
    ++events;
    EXPECT_EQ(NativeMethod::instance().getString("KUser"), std::optional<std::string>(""));
  });
  QTest::mouseClick(child<QPushButton>(page, "logoutButton"), Qt::LeftButton);
  pump();
  EXPECT_FALSE(global.user.has_value());
  EXPECT_EQ(events, 1);
  EXPECT_NE(child<QPushButton>(page, "loginButton"), nullptr);
}

TEST_F(HomePageTest, StandbySendsTheCommandThenDisconnects) {
  global.user = user("alice");
  global.fan.lastMode = 4;
  auto* page = show(new MyHomePage);
  forgetCalls();
  QTest::mouseClick(child<QPushButton>(page, "standbyButton"), Qt::LeftButton);
  pump();
  EXPECT_EQ(global.fan.lastMode, 0);
  std::vector<std::string> order;
  for (const auto& c : calls())
    if (c.method == "cmd" || c.method == "disconnect") order.push_back(c.method + c.argument);
  EXPECT_THAT(order, ElementsAre("cmd60000188", "disconnect"));
}

TEST_F(HomePageTest, BannersComeFromTheServerAndStayOnFailure) {
  LoopbackServer server;
  NativeMethod::instance().setString(Request::kBaseUrlKey, server.baseUrl());
  server.respondWith(
      R"({"code":0,"data":["http://127.0.0.1:9/a.png","http://127.0.0.1:9/b.png"]})");
  auto* page = show(new MyHomePage);
  ASSERT_EQ(page->bannerImages().size(), 1);
  EXPECT_TRUE(page->bannerImages()[0].endsWith("/840x150.png?text=840x150"));
  ASSERT_TRUE(QTest::qWaitFor(
      [&] {
        pump();
        return page->bannerImages().size() == 2;
      },
      20000));
  EXPECT_EQ(child<Carousel>(page, "carousel")->count(), 2);
  ASSERT_EQ(server.received().size(), 1u);
  EXPECT_EQ(server.received()[0].path, "/m/api/swiper_images");

  // A failed reload leaves the pictures; a login reloads them.
  server.respondWith(R"({"code":1,"msg":"no"})");
  eventBus.fire(LoginOrLogoutEvent{});
  ASSERT_TRUE(QTest::qWaitFor(
      [&] {
        pump();
        return server.received().size() == 2;
      },
      20000));
  ASSERT_TRUE(QTest::qWaitFor([&] { return Request::instance().outstanding() == 0; }, 20000));
  EXPECT_EQ(page->bannerImages().size(), 2);
}

TEST_F(HomePageTest, APageClosedWhileItsBannersAreOnTheWayIsLeftAlone) {
  LoopbackServer server;
  NativeMethod::instance().setString(Request::kBaseUrlKey, server.baseUrl());
  // The server holds the answer until the page is gone.
  std::promise<void> closed;
  server.respond([gone = closed.get_future().share()](const auto&, httplib::Response& res) {
    gone.wait();
    res.set_content(R"({"code":0,"data":["http://127.0.0.1:9/a.png"]})", "application/json");
  });
  auto* page = show(new MyHomePage);
  const bool asked = QTest::qWaitFor([&] { return server.received().size() == 1; }, 20000);
  delete page;
  closed.set_value();
  ASSERT_TRUE(asked);
  ASSERT_EQ(Request::instance().outstanding(), 1);
  // The answer lands after the page: the exchange ends and nothing of the page is touched
  // (a write into the freed page shows up under the address sanitizer).
  ASSERT_TRUE(QTest::qWaitFor(
      [&] {
        pump();
        return Request::instance().outstanding() == 0;
      },
      20000));
  EXPECT_EQ(server.received().at(0).path, "/m/api/swiper_images");
}

}  // namespace
}  // namespace polarune::app

// The tabs from the keyboard, wherever the focus is on the page, but not under a pop-up page;
// the login area comes right after the tabs in the tab order.
namespace polarune::app {
namespace {

TEST_F(HomePageTest, CtrlTabAndCtrlNumbersSwitchTabsExceptUnderAPopUpPage) {
  auto* page = show(new MyHomePage);
  window->activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(window.get()));
  QTabBar* tabs = page->tabBar();
  tabs->setFocus();
  struct Step {
    Qt::Key key;
    Qt::KeyboardModifiers modifiers;
    int tab;
  };
  const Qt::KeyboardModifiers ctrl = Qt::ControlModifier;
  const Qt::KeyboardModifiers ctrlShift = Qt::ControlModifier | Qt::ShiftModifier;
  for (const Step& s :
       {Step{Qt::Key_3, ctrl, 2}, Step{Qt::Key_Tab, ctrl, 3}, Step{Qt::Key_Tab, ctrl, 4},
        Step{Qt::Key_Tab, ctrl, 0}, Step{Qt::Key_Backtab, ctrlShift, 4},
        Step{Qt::Key_Tab, ctrlShift, 3}, Step{Qt::Key_1, ctrl, 0}, Step{Qt::Key_9, ctrl, 0},
        Step{Qt::Key_5, ctrl, 4}}) {
    SCOPED_TRACE(testing::Message() << s.key << " -> " << s.tab);
    QTest::keyClick(QApplication::focusWidget(), s.key, s.modifiers);
    EXPECT_EQ(tabs->currentIndex(), s.tab);
    EXPECT_EQ(page->pageArea()->currentIndex(), s.tab);
  }
  // The focus after the tabs: the login button beside them, then into the page.
  tabs->setFocus();
  QTest::keyClick(tabs, Qt::Key_Tab);
  EXPECT_EQ(QApplication::focusWidget(), child<QPushButton>(page, "loginButton"));
  QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
  QWidget* inPage = QApplication::focusWidget();
  ASSERT_NE(inPage, nullptr);
  EXPECT_TRUE(page->page(4)->isAncestorOf(inPage)) << inPage->metaObject()->className();
  QTest::keyClick(inPage, Qt::Key_2, ctrl);
  EXPECT_EQ(tabs->currentIndex(), 1);

  // The login page over the window takes the keys: the tabs stay.
  auto* login = child<QPushButton>(page, "loginButton");
  login->setFocus();
  QTest::keyClick(login, Qt::Key_Space);
  ASSERT_EQ(PopRoute::routes(page).size(), 1);
  ASSERT_TRUE(PopRoute::routes(page).front()->isAncestorOf(QApplication::focusWidget()));
  QTest::keyClick(QApplication::focusWidget(), Qt::Key_4, ctrl);
  QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab, ctrl);
  EXPECT_EQ(tabs->currentIndex(), 1);
}

}  // namespace
}  // namespace polarune::app
