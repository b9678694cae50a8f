/*
 * Checks that routes pile up over one window, follow its size and close from the top down, and
 * that a sub page gets its panel in the right place. The fixture shows a window with a single
 * label; the tests push over that label, so the routes land on its window, and then compare
 * geometry in window coordinates.
 */
#include "components/pop_route.h"
#include "components/util_push.h"

#include <QLabel>
#include <QSignalSpy>
#include <QTest>
#include <QVBoxLayout>

#include <gtest/gtest.h>

using namespace polarune::app;

class PopRouteTest : public ::testing::Test {
 protected:
  void SetUp() override {
    window.resize(1000, 700);
    auto* layout = new QVBoxLayout(&window);
    button = new QLabel("home", &window);
    layout->addWidget(button);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
  }
  QWidget window;
  QLabel* button = nullptr;
};

TEST_F(PopRouteTest, RoutesStackOverTheWindowAndPopClosesTheTop) {
  auto* first = new QLabel("first");
  auto* second = new QLabel("second");
  PopRoute* a = PopRoute::push(button, first);
  PopRoute* b = PopRoute::push(first, second);
  EXPECT_EQ(PopRoute::routes(button), (QVector<PopRoute*>{a, b}));
  EXPECT_EQ(a->geometry(), window.rect());
  EXPECT_TRUE(first->isVisibleTo(&window));
  // The page underneath stays.
  EXPECT_TRUE(button->isVisible());
  QSignalSpy popped(b, &PopRoute::popped);
  EXPECT_TRUE(PopRoute::pop(second));
  EXPECT_EQ(popped.count(), 1);
  EXPECT_EQ(PopRoute::routes(button), (QVector<PopRoute*>{a}));
  // Any widget of the window will do: `button` lies below route `a` and still closes it. The
  // second call finds no route left and returns false.
  EXPECT_TRUE(PopRoute::pop(button));
  EXPECT_FALSE(PopRoute::pop(button));
  window.resize(800, 600);
}

TEST_F(PopRouteTest, RouteFollowsTheWindowSize) {
  PopRoute* r = PopRoute::push(button, new QLabel("page"));
  window.resize(900, 650);
  EXPECT_EQ(r->geometry(), QRect(0, 0, 900, 650));
}

TEST_F(PopRouteTest, SubPageIsAWhitePanelFrom150PxDown) {
  auto* page = new QLabel("sub page");
  PopRoute* r = pushPage(button, page);
  // No events run between the push and the measuring, so the layouts are applied by hand, the
  // outer one first.
  r->layout()->activate();
  auto* panel = r->findChild<QWidget*>("subPagePanel");
  ASSERT_NE(panel, nullptr);
  panel->parentWidget()->layout()->activate();
  EXPECT_EQ(panel->mapTo(&window, QPoint(0, 0)), QPoint(0, 150));
  EXPECT_EQ(panel->width(), window.width());
  EXPECT_EQ(panel->height(), window.height() - 150);
  EXPECT_TRUE(panel->isAncestorOf(page));
  EXPECT_TRUE(PopRoute::pop(page));
}
