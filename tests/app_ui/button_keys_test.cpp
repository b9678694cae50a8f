// Enter and Return press the focused button; check boxes and radio buttons keep Space only,
// and a dialog's own default-button handling presses once, not twice.
#include "components/button_keys.h"
#include "screens/advanced_setting.h"

#include <QCheckBox>
#include <QDialog>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalSpy>
#include <QTest>
#include <QToolButton>
#include <QVBoxLayout>

#include <gtest/gtest.h>

#include <functional>

using namespace polarune::app;

namespace {

// Qt gives keyboard focus only inside the active window, so SetUp waits for activation before a
// test sends keys. installButtonKeys() runs again for every test; when the tests share a process,
// the exact click counts also show that repeated installs do not add presses.
class ButtonKeysTest : public ::testing::Test {
 protected:
  void SetUp() override {
    installButtonKeys();
    new QVBoxLayout(&window);
    window.show();
    window.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
  }
  // The layout makes the window the parent and owner of w. The explicit show() makes it visible at
  // once, which setFocus() needs, since the window is already on screen.
  template <class T>
  T* add(T* w) {
    window.layout()->addWidget(w);
    w->show();
    return w;
  }
  QWidget window;
};

TEST_F(ButtonKeysTest, EnterReturnAndSpacePressTheFocusedButtonOnce) {
  struct Case {
    const char* name;
    // A factory rather than a widget, so each row gets a fresh button only when its turn comes.
    std::function<QAbstractButton*()> make;
    Qt::Key key;
    int presses;
  };
  const std::vector<Case> cases{
      {"push / Return", [] { return new QPushButton("a"); }, Qt::Key_Return, 1},
      {"push / Enter", [] { return new QPushButton("a"); }, Qt::Key_Enter, 1},
      {"push / Space", [] { return new QPushButton("a"); }, Qt::Key_Space, 1},
      {"tool / Return", [] { return new QToolButton; }, Qt::Key_Return, 1},
      {"switch / Return", [] { return new ToggleSwitch; }, Qt::Key_Return, 1},
      {"check box / Return", [] { return new QCheckBox("c"); }, Qt::Key_Return, 0},
      {"check box / Space", [] { return new QCheckBox("c"); }, Qt::Key_Space, 1},
      {"radio / Return", [] { return new QRadioButton("r"); }, Qt::Key_Return, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    QAbstractButton* b = add(c.make());
    // QToolButton takes focus only by Tab by default; one policy for every kind puts the rows on
    // an equal footing.
    b->setFocusPolicy(Qt::StrongFocus);
    b->setFocus();
    ASSERT_TRUE(b->hasFocus());
    QSignalSpy clicked(b, &QAbstractButton::clicked);
    // keyClick sends a press and a release. Space clicks on the release, so a press alone would
    // count 0 for the Space rows.
    QTest::keyClick(b, c.key);
    EXPECT_EQ(clicked.count(), c.presses);
    delete b;
  }
}

TEST_F(ButtonKeysTest, DisabledOrUnfocusedButtonsAndModifiedKeysPressNothing) {
  auto* a = add(new QPushButton("a"));
  auto* b = add(new QPushButton("b"));
  QSignalSpy aClicked(a, &QPushButton::clicked);
  QSignalSpy bClicked(b, &QPushButton::clicked);
  a->setFocus();
  // QTest delivers the key straight to b although a has the focus, so the focus check itself is
  // exercised.
  QTest::keyClick(b, Qt::Key_Return);  // sent to a button without the focus
  QTest::keyClick(a, Qt::Key_Return, Qt::ControlModifier);
  QTest::keyClick(a, Qt::Key_Return, Qt::AltModifier);
  EXPECT_EQ(aClicked.count(), 0);
  EXPECT_EQ(bClicked.count(), 0);
  // The keypad's Enter key carries KeypadModifier, so this modifier, unlike Ctrl and Alt, must not
  // block the press.
  QTest::keyClick(a, Qt::Key_Enter, Qt::KeypadModifier);
  EXPECT_EQ(aClicked.count(), 1);
}

TEST_F(ButtonKeysTest, ADialogsButtonsArePressedOnceByQtsOwnHandling) {
  QDialog dialog(&window);
  auto* layout = new QVBoxLayout(&dialog);
  // A QPushButton inside a QDialog is auto-default and clicks itself on Return. A second press by
  // the installed handling would make the count 2, and a press passed to the other button would
  // show up in accepted.
  auto* cancel = new QPushButton("cancel", &dialog);
  auto* ok = new QPushButton("ok", &dialog);
  layout->addWidget(cancel);
  layout->addWidget(ok);
  dialog.show();
  dialog.activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(&dialog));
  cancel->setFocus();
  QSignalSpy cancelled(cancel, &QPushButton::clicked);
  QSignalSpy accepted(ok, &QPushButton::clicked);
  QTest::keyClick(cancel, Qt::Key_Return);
  EXPECT_EQ(cancelled.count(), 1);
  EXPECT_EQ(accepted.count(), 0);
}

}  // namespace
