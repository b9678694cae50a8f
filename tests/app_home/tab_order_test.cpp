// Tab through each page of the home window: every control shown on the page is reached,
// in reading order (top to bottom, left to right within a row), and looks different while
// it has the focus.
#include "home_fixture.h"

#include "components/pop_route.h"
#include "models/user.h"
#include "screens/my_home_page.h"

#include <QAbstractScrollArea>
#include <QApplication>
#include <QImage>
#include <QPushButton>
#include <QStackedWidget>
#include <QTabBar>
#include <QTest>

#include <algorithm>
#include <cmath>
#include <map>
#include <set>

namespace polarune::app {
namespace {

class TabOrderTest : public HomeTest {
 protected:
  static bool isControl(const QWidget* w) {
    return (w->focusPolicy() & Qt::TabFocus) && w->isEnabled() && w->isVisible() &&
           !w->focusProxy() && !qobject_cast<const QAbstractScrollArea*>(w);
  }
  // The control as drawn now, with the text cursor held still.
  static QImage look(QWidget* w) {
    QApplication::setCursorFlashTime(0);
    return w->grab().toImage();
  }
  // Tab from `start` round to it again: every control shown in `scope` is reached once, in
  // reading order, and looks different while it has the focus.
  void checkRound(QWidget* scope, QWidget* start) {
    std::vector<QWidget*> order;
    std::map<QWidget*, QImage> focusedLook;
    if (scope->isAncestorOf(start)) {
      order.push_back(start);
      focusedLook[start] = look(start);
    }
    for (int press = 0; press < 120; ++press) {
      QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
      QWidget* w = QApplication::focusWidget();
      ASSERT_NE(w, nullptr);
      if (w == start) {
        break;
      }
      if (scope->isAncestorOf(w) && !qobject_cast<QAbstractScrollArea*>(w)) {
        order.push_back(w);
        focusedLook[w] = look(w);
      }
    }
    QApplication::focusWidget()->clearFocus();
    EXPECT_FALSE(order.empty()) << "Tab reached nothing on " << describe(scope).toStdString();
    std::set<QWidget*> reached(order.begin(), order.end());
    EXPECT_EQ(reached.size(), order.size()) << "a control was reached twice in one round";
    for (QWidget* w : scope->findChildren<QWidget*>()) {
      if (isControl(w)) {
        EXPECT_TRUE(reached.count(w)) << "never reached: " << describe(w).toStdString();
      }
    }
    for (QWidget* w : order) {
      EXPECT_NE(look(w), focusedLook[w]) << "no visible focus: " << describe(w).toStdString();
    }
    for (std::size_t i = 1; i < order.size(); ++i) {
      const QRect a(order[i - 1]->mapToGlobal(QPoint()), order[i - 1]->size());
      const QRect b(order[i]->mapToGlobal(QPoint()), order[i]->size());
      const bool below = b.top() >= a.bottom() - 4;
      const bool sameRowRight =
          b.top() < a.bottom() && a.top() < b.bottom() && b.left() >= a.right() - 4;
      EXPECT_TRUE(below || sameRowRight)
          << describe(order[i - 1]).toStdString() << " then " << describe(order[i]).toStdString();
    }
  }
  static QString describe(const QWidget* w) {
    return QString("%1 \"%2\" at %3,%4")
        .arg(w->metaObject()->className(), w->objectName())
        .arg(w->mapToGlobal(QPoint()).x())
        .arg(w->mapToGlobal(QPoint()).y());
  }
};

TEST_F(TabOrderTest, TabReachesEveryControlOfEachPageAndPopUpPageInReadingOrder) {
  global.user = User{};
  global.user->userName = "alice";
  global.blueConnectName = "Cooler-A";
  global.scanResultList = {"Cooler-A", "Cooler-B"};
  global.fan.version = 3;
  // The advanced view: its kind selector's buttons are made after the page.
  global.config.isAdvanced = true;
  auto* page = show(new MyHomePage);
  window->resize(840, 720);
  window->activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(window.get()));
  for (int tab = 0; tab < MyHomePage::kTabCount; ++tab) {
    SCOPED_TRACE(testing::Message() << "tab " << tab);
    page->tabBar()->setCurrentIndex(tab);
    pump();
    page->tabBar()->setFocus();
    checkRound(page->page(tab), page->tabBar());
  }
  // The pop-up pages: the focus starts on the page and Tab goes round it.
  page->tabBar()->setCurrentIndex(3);
  pump();
  for (const char* tile : {"alertsTile", "systemInfoTile", "syncTile"}) {
    SCOPED_TRACE(tile);
    child<QPushButton>(page, tile)->click();
    pump();
    const QVector<PopRoute*> routes = PopRoute::routes(page);
    ASSERT_EQ(routes.size(), 1);
    QWidget* first = QApplication::focusWidget();
    ASSERT_TRUE(first && routes.back()->isAncestorOf(first));
    checkRound(routes.back(), first);
    PopRoute::pop(page);
    QTest::qWait(PopRoute::kTransitionMs + 50);
  }
}

// A ring, not a tint: the pixels that change clearly when a widget takes the focus (the test
// wants at least half its outline's length of them).
int clearlyChanged(const QImage& before, const QImage& after) {
  if (before.size() != after.size()) return before.width() * before.height();
  int changed = 0;
  for (int y = 0; y < before.height(); ++y) {
    for (int x = 0; x < before.width(); ++x) {
      const QColor a = before.pixelColor(x, y);
      const QColor b = after.pixelColor(x, y);
      const int diff = std::max({std::abs(a.red() - b.red()), std::abs(a.green() - b.green()),
                                 std::abs(a.blue() - b.blue())});
      changed += diff > 64;
    }
  }
  return changed;
}

// From the tab row into the temperature page (simple view), as a keyboard user goes: the tab
// row, the login area and the page's first stops each show a ring, and no stop is a
// container that cannot show one.
TEST_F(TabOrderTest, TheFirstStopsFromTheTabRowShowARing) {
  global.user = User{};
  global.user->userName = "alice";
  global.blueConnectName = "Cooler-A";
  global.fan.version = 3;
  auto* page = show(new MyHomePage);
  window->resize(840, 720);
  window->activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(window.get()));
  page->tabBar()->setCurrentIndex(2);
  pump();
  QApplication::setCursorFlashTime(0);
  QWidget* w = page->tabBar();
  for (int stop = 0; stop < 5; ++stop) {
    SCOPED_TRACE(describe(w).toStdString());
    if (w->hasFocus()) w->clearFocus();
    const QImage before = w->grab().toImage();
    w->setFocus(Qt::TabFocusReason);
    ASSERT_TRUE(w->hasFocus());
    const QImage after = w->grab().toImage();
    EXPECT_FALSE(qobject_cast<QAbstractScrollArea*>(w)) << "a scroll area takes the focus";
    // The tab row rings its chosen tab only.
    auto* bar = qobject_cast<QTabBar*>(w);
    const QSize ringed = bar ? bar->tabRect(bar->currentIndex()).size() : w->size();
    EXPECT_GE(clearlyChanged(before, after), (ringed.width() + ringed.height()) / 2) << "no ring";
    QTest::keyClick(w, Qt::Key_Tab);
    w = QApplication::focusWidget();
    ASSERT_NE(w, nullptr);
  }
}

}  // namespace
}  // namespace polarune::app
