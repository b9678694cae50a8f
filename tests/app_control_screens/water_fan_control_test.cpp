// The pump and fan power page: schemes taking effect in memory, the cap of 100, "保存" and
// "返回", and the stored custom curves coming back when it opens.
#include "screens/water_fan_control.h"

#include "common/const.h"
#include "components/pop_route.h"
#include "components/util_push.h"
#include "screens_fixture.h"

#include <QComboBox>
#include <QPushButton>
#include <QTest>

namespace polarune::app {
namespace {

// Runs the page as a pushed route over the window, so that the tests can also see it close.
class WaterFanControlTest : public ScreensTest {
 protected:
  // Opens the page as the temperature setting does: over the window, with Util.push.
  void open() {
    window->show();
    window->activateWindow();
    // Key presses and focus changes need an active window. A failed assertion here returns from
    // open() only, and the test body goes on.
    ASSERT_TRUE(QTest::qWaitForWindowActive(window.get()));
    page = new WaterFanControl;
    pushPage(focusSink, page);
  }
  // Works the box by keyboard, as a user would. Home makes the start independent of the current
  // scheme; each Down then moves one on, so reaching 2 also passes through 1.
  static void chooseScheme(CurvePointRow* row, int scheme) {
    QComboBox* box = row->schemeBox();
    box->setFocus();
    QTest::keyClick(box, Qt::Key_Home);
    for (int i = 0; i < scheme; ++i) {
      QTest::keyClick(box, Qt::Key_Down);
    }
  }
  // The chart's pump (0) or fan (1) line, point i.
  double chartY(int series, int i) {
    // Qt's value() gives a default for a missing index, so an absent line or point reads as 0
    // instead of failing.
    return page->chart()->description().series.value(series).points.value(i).y();
  }
  // Routes are looked up from the widget the page was pushed from, which stays valid after the
  // page is closed.
  bool isOpen() { return !PopRoute::routes(focusSink).isEmpty(); }

  WaterFanControl* page = nullptr;
};

// Each row has its own scheme: choosing the fan's custom one unlocks the fan fields and leaves the
// pump at preset 0, locked. No save is needed for the settings in memory to follow.
TEST_F(WaterFanControlTest, SchemesApplyInMemoryAtOnceAndOnlyCustomRowsAreEditable) {
  open();
  chooseScheme(page->fanRow(), 2);
  EXPECT_EQ(global.config.fanScheme, 2);
  EXPECT_EQ(global.config.waterScheme, 0);
  for (int i = 0; i < 10; ++i) {
    EXPECT_FALSE(page->waterRow()->field(i)->lineEdit()->isEnabled());
    EXPECT_TRUE(page->fanRow()->field(i)->lineEdit()->isEnabled());
    EXPECT_EQ(page->waterRow()->field(i)->text(),
              QString::number((*Const::tempDiffModeWaterPower()[0])[i]));
  }
  EXPECT_EQ(chartY(1, 9), (*Const::tempDiffModeFanPower()[2])[9]);
  chooseScheme(page->waterRow(), 1);
  EXPECT_EQ(global.config.waterScheme, 1);
  EXPECT_EQ(chartY(0, 9), (*Const::tempDiffModeWaterPower()[1])[9]);
}

// Only the upper side is limited: 150 becomes 100, -5 stays. An empty text means 0.
TEST_F(WaterFanControlTest, PointCommitsAreCappedAtOneHundred) {
  global.config.waterScheme = 2;
  global.config.fanScheme = 2;
  open();
  struct Case {
    bool fan;
    const char* text;
    int stored;
  };
  // The order matters, as all cases edit point 6 of one open page. "1.5" falls back to the -5
  // committed just before it, and "x" to the fan's earlier 100.
  for (const Case& c : {Case{true, "150", 100}, Case{true, "100", 100}, Case{false, "", 0},
                        Case{false, "-5", -5}, Case{false, "1.5", -5}, Case{true, "x", 100}}) {
    SCOPED_TRACE(c.text);
    CurvePointRow* row = c.fan ? page->fanRow() : page->waterRow();
    enter(row->field(6), c.text);
    EXPECT_EQ(row->field(6)->text(), QString::number(c.stored));
    const CurveList custom =
        (c.fan ? Const::tempDiffModeFanPower() : Const::tempDiffModeWaterPower())[2];
    EXPECT_EQ((*custom)[6], c.stored);
    EXPECT_EQ(chartY(c.fan ? 1 : 0, 6), c.stored);
  }
}

// The pump stays on preset 0, so its stored curve must come through the save unchanged, while the
// fan's custom row is newly stored.
TEST_F(WaterFanControlTest, SaveStoresOnlyCustomRowsAndBothSchemesThenCloses) {
  // Ten equal values, easy to tell from the built-in row. The pointer is kept to check identity as
  // well as content.
  const CurveList formerPump = std::make_shared<std::vector<int>>(std::vector<int>(10, 33));
  global.config.waterPowerCtl = formerPump;
  open();
  // Opening put the stored pump curve into row 2.
  EXPECT_EQ(Const::tempDiffModeWaterPower()[2], formerPump);
  chooseScheme(page->fanRow(), 2);
  enter(page->fanRow()->field(2), "77");
  child<QPushButton>(page, "saveButton")->click();
  const auto stored = storedConfig();
  ASSERT_TRUE(stored);
  EXPECT_EQ((*stored)["waterScheme"], 0);
  EXPECT_EQ((*stored)["fanScheme"], 2);
  EXPECT_EQ((*stored)["waterPowerCtl"].get<std::vector<int>>(), *formerPump);
  // Begin and end come from two separate calls, which works only while initialRow() refers to the
  // same storage each time.
  std::vector<int> fan(Const::initialRow(CurveTable::tempDiffModeFanPower, 2).begin(),
                       Const::initialRow(CurveTable::tempDiffModeFanPower, 2).end());
  fan[2] = 77;
  EXPECT_EQ((*stored)["fanPowerCtl"].get<std::vector<int>>(), fan);
  // The setting and table row 2 are one shared list after saving, so later edits reach both.
  EXPECT_EQ(global.config.fanPowerCtl, Const::tempDiffModeFanPower()[2]);
  EXPECT_EQ(global.config.waterPowerCtl, formerPump);
  EXPECT_FALSE(isOpen());
}

// "返回" skips the storing but takes nothing back: the new scheme stays in force in memory, though
// not in the stored record.
TEST_F(WaterFanControlTest, BackClosesWithoutStoringAndKeepsTheChoiceInMemory) {
  open();
  chooseScheme(page->waterRow(), 1);
  child<QPushButton>(page, "backButton")->click();
  EXPECT_FALSE(isOpen());
  EXPECT_EQ(global.config.waterScheme, 1);
  EXPECT_FALSE(storedConfig());
}

// The table has no row 4. The box then has no selection (-1 in Qt), and the page opens with blank,
// locked fields instead of falling back to another scheme.
TEST_F(WaterFanControlTest, SchemeOutsideTheTableShowsNoLineAndLockedFields) {
  global.config.fanScheme = 4;
  open();
  EXPECT_EQ(page->fanRow()->schemeBox()->currentIndex(), -1);
  EXPECT_EQ(page->fanRow()->field(0)->text(), "");
  EXPECT_FALSE(page->fanRow()->field(0)->lineEdit()->isEnabled());
  EXPECT_TRUE(page->chart()->description().series.value(1).points.isEmpty());
}

}  // namespace
}  // namespace polarune::app
