// The ten curve points from the keyboard: Up / Down step by 1, Page Up / Page Down by 10,
// through the cap and the commit of a typed value; "应用" pressed from the keyboard sends
// the stepped curve.
#include "screens/temperature_setting.h"

#include "advanced_view_fixture.h"
#include "common/const.h"
#include "components/button_keys.h"
#include "protocol/device_commands.h"
#include "screens/water_fan_control.h"

#include <QPushButton>
#include <QTest>

#include <optional>
#include <vector>

namespace polarune::app {
namespace {

class CurvePointKeysTest : public AdvancedViewTest {
 protected:
  static CurveList customRow(int kind) { return Const::table(Const::targetTableOfKind(kind))[2]; }
};

TEST_F(CurvePointKeysTest, ArrowAndPageKeysStepThePointThroughTheTypedCap) {
  struct Case {
    int kind;
    const char* typed;  // typed into the field first, the field not left
    std::vector<Qt::Key> keys;
    // nullopt: the point's own value plus one, capped (the typed text was no number).
    std::optional<int> stored;
  };
  using K = Qt::Key;
  const std::vector<Case> cases{
      {0, "38", {K::Key_Up, K::Key_Up, K::Key_Up}, 40},  // stops at the cap of 40
      {0, "38", {K::Key_PageDown}, 28},
      {0, "38", {K::Key_PageUp, K::Key_Down}, 39},  // 48 is capped to 40, then 39
      {0, "-5", {K::Key_Down}, -6},                 // no floor, as when typing
      {0, "", {K::Key_Up}, 1},                      // an empty field counts as 0
      {0, "abc", {K::Key_Up}, std::nullopt},        // steps from the point's own value
      {1, "35", {K::Key_PageUp}, 40},
      {2, "95", {K::Key_PageUp, K::Key_PageUp}, 115},  // power has no cap
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "kind " << c.kind << " typed " << c.typed);
    Const::resetCustomRows();
    open(c.kind, 2);
    const int before = (*customRow(c.kind))[5];
    QLineEdit* edit = points()->field(5)->lineEdit();
    edit->setFocus();
    edit->selectAll();
    QTest::keyClick(edit, Qt::Key_Delete);
    QTest::keyClicks(edit, c.typed);
    for (Qt::Key k : c.keys) {
      QTest::keyClick(edit, k);
    }
    const int expected = c.stored.value_or(std::min(before + 1, 40));
    // Committed at once, the field still focused.
    EXPECT_TRUE(edit->hasFocus());
    EXPECT_EQ((*customRow(c.kind))[5], expected);
    EXPECT_EQ(edit->text(), QString::number(expected));
    // The difference chart draws ambient (30) minus the value.
    EXPECT_EQ(chartY(5), c.kind == 0 ? 30 - expected : expected);
    // Leaving commits the same value again.
    leave();
    EXPECT_EQ((*customRow(c.kind))[5], expected);
    delete screen;
  }
}

TEST_F(CurvePointKeysTest, PresetRowsStayLockedAndKeysWithModifiersAreNotSteps) {
  open(1, 0);
  const std::vector<int> preset = *Const::tempModeTempers()[0];
  // A locked field cannot take the focus; the keys reach it only if a test forces them.
  QLineEdit* locked = points()->field(2)->lineEdit();
  ASSERT_FALSE(locked->isEnabled());
  QTest::keyClick(locked, Qt::Key_Up);
  EXPECT_EQ(*Const::tempModeTempers()[0], preset);

  delete screen;
  Const::resetCustomRows();
  open(1, 2);
  const std::vector<int> custom = *customRow(1);
  QLineEdit* edit = points()->field(2)->lineEdit();
  edit->setFocus();
  QTest::keyClick(edit, Qt::Key_Up, Qt::ShiftModifier);
  QTest::keyClick(edit, Qt::Key_PageUp, Qt::ControlModifier);
  EXPECT_EQ(*customRow(1), custom);
}

TEST_F(CurvePointKeysTest, PumpAndFanRowsStepUpToTheirCapOf100) {
  window->show();
  window->activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(window.get()));
  global.config.fanScheme = 2;
  Const::resetCustomRows();
  auto* page = new WaterFanControl;
  window->layout()->addWidget(page);
  page->show();
  QLineEdit* edit = page->fanRow()->field(9)->lineEdit();
  edit->setFocus();
  edit->selectAll();
  QTest::keyClick(edit, Qt::Key_Delete);
  QTest::keyClicks(edit, "95");
  QTest::keyClick(edit, Qt::Key_PageUp);
  EXPECT_EQ((*Const::tempDiffModeFanPower()[2])[9], 100);
  EXPECT_EQ(edit->text(), "100");
  EXPECT_EQ(page->chart()->description().series.value(1).points.value(9).y(), 100);
}

TEST_F(CurvePointKeysTest, ApplyPressedWithReturnSendsTheSteppedCurve) {
  installButtonKeys();
  Const::resetCustomRows();
  open(2, 2);
  const int before = (*customRow(2))[3];
  QLineEdit* edit = points()->field(3)->lineEdit();
  edit->setFocus();
  QTest::keyClick(edit, Qt::Key_PageUp);
  QTest::keyClick(edit, Qt::Key_Up);
  auto* apply = child<QPushButton>(screen, "applyButton");
  apply->setFocus();
  global.fan.cpuTemp = 45;  // column 3
  QTest::keyClick(apply, Qt::Key_Return);
  ASSERT_TRUE(storedConfig());
  EXPECT_EQ((*storedConfig())["powerCtl"][3], before + 11);
  EXPECT_EQ(sent(), std::vector<std::string>{protocol::autoModeCommand(before + 11, 42, 42, 3)});
}

}  // namespace
}  // namespace polarune::app
