// A pop-up page from the keyboard: it takes the focus, keeps Tab on its own controls,
// closes with Escape (the top page only) and gives the focus back.
#include "components/pop_route.h"
#include "components/util_push.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QTest>
#include <QVBoxLayout>

#include <gtest/gtest.h>

#include <set>

using namespace polarune::app;

namespace {

class PopRouteKeysTest : public ::testing::Test {
 protected:
  void SetUp() override {
    window.resize(800, 600);
    auto* layout = new QVBoxLayout(&window);
    below = new QPushButton("below", &window);
    other = new QPushButton("other", &window);
    layout->addWidget(below);
    layout->addWidget(other);
    window.show();
    window.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    below->setFocus();
  }
  // A page of a scroll area (itself a tab stop) holding a field and two buttons.
  QWidget* page(const QString& name) {
    auto* p = new QWidget;
    auto* scroll = new QScrollArea(p);
    auto* body = new QWidget;
    auto* fields = new QVBoxLayout(body);
    auto* field = new QLineEdit(body);
    field->setObjectName(name + "Field");
    fields->addWidget(field);
    scroll->setWidget(body);
    scroll->setWidgetResizable(true);
    auto* back = new QPushButton("back", p);
    back->setObjectName(name + "Back");
    auto* save = new QPushButton("save", p);
    save->setObjectName(name + "Save");
    auto* layout = new QVBoxLayout(p);
    layout->addWidget(scroll);
    layout->addWidget(back);
    layout->addWidget(save);
    return p;
  }
  static QWidget* focused() { return QApplication::focusWidget(); }
  static QString focusedName() { return focused() ? focused()->objectName() : QString(); }

  QWidget window;
  QPushButton* below = nullptr;
  QPushButton* other = nullptr;
};

TEST_F(PopRouteKeysTest, PageTakesTheFocusAndTabGoesRoundItsOwnControls) {
  QWidget* p = page("first");
  pushPage(below, p);
  EXPECT_EQ(focusedName(), "firstField");  // past the scroll area around it
  // Forwards and backwards: every control of the page, nothing outside it.
  for (Qt::KeyboardModifier direction : {Qt::NoModifier, Qt::ShiftModifier}) {
    SCOPED_TRACE(direction);
    std::set<QString> seen;
    for (int i = 0; i < 8; ++i) {
      QTest::keyClick(focused(), Qt::Key_Tab, direction);
      ASSERT_TRUE(p->isAncestorOf(focused())) << focused()->metaObject()->className();
      seen.insert(focusedName());
    }
    EXPECT_TRUE(seen.count("firstField") && seen.count("firstBack") && seen.count("firstSave"));
  }
}

TEST_F(PopRouteKeysTest, EscapeClosesTheTopPageAndTheFocusGoesBack) {
  PopRoute* first = pushPage(below, page("first"));
  QWidget* firstBack = first->findChild<QWidget*>("firstBack");
  firstBack->setFocus();
  PopRoute* second = pushPage(firstBack, page("second"));
  EXPECT_EQ(focusedName(), "secondField");
  EXPECT_EQ(PopRoute::routes(below), (QVector<PopRoute*>{first, second}));

  // Escape in the field: the field leaves it alone, the top page closes.
  QTest::keyClick(focused(), Qt::Key_Escape);
  EXPECT_EQ(PopRoute::routes(below), (QVector<PopRoute*>{first}));
  EXPECT_EQ(focused(), firstBack);
  // With a modifier it is not Escape.
  QTest::keyClick(focused(), Qt::Key_Escape, Qt::ShiftModifier);
  EXPECT_EQ(PopRoute::routes(below).size(), 1);
  QTest::keyClick(focused(), Qt::Key_Escape);
  EXPECT_TRUE(PopRoute::routes(below).isEmpty());
  EXPECT_EQ(focused(), below);
  // Nothing open: Escape does nothing to the window.
  QTest::keyClick(focused(), Qt::Key_Escape);
  EXPECT_TRUE(window.isVisible());
}

TEST_F(PopRouteKeysTest, APageWithoutControlsStillClosesWithEscape) {
  pushPage(below, new QLabel("only text"));
  ASSERT_NE(focused(), nullptr);
  QTest::keyClick(focused(), Qt::Key_Escape);
  EXPECT_TRUE(PopRoute::routes(below).isEmpty());
  EXPECT_EQ(focused(), below);
}

}  // namespace
