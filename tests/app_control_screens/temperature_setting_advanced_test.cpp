// The temperature setting's advanced view: schemes, point commits with their cap, the chart,
// stored custom curves and "应用" on a new-protocol cooler.
#include "screens/temperature_setting.h"

#include "advanced_view_fixture.h"
#include "common/const.h"
#include "components/pop_route.h"
#include "protocol/device_commands.h"
#include "screens/water_fan_control.h"

#include <QComboBox>
#include <QPushButton>
#include <QTest>

namespace polarune::app {
namespace {

// Drives point 4 of the custom scheme through text, table and chart for each kind. Kinds 0 and 1
// cut a value above 40 down to 40, while kind 2 keeps 150. The cap works upwards only, so negative
// numbers are stored as typed, and an empty text commits 0.
TEST_F(AdvancedViewTest, CustomPointCommitsWithTheCapOfItsKind) {
  struct Case {
    int kind;
    const char* text;
    int stored;
    double chartY;  // the difference chart draws ambient (30) minus the value
  };
  // For kind 0, "55" is stored as 40 and drawn at 30 - 40 = -10; "-3" is drawn at 30 + 3 = 33.
  // Kinds 1 and 2 draw the stored value itself.
  for (const Case& c :
       {Case{0, "55", 40, -10}, Case{0, "40", 40, -10}, Case{0, "", 0, 30}, Case{0, "-3", -3, 33},
        Case{1, "55", 40, 40}, Case{2, "150", 150, 150}, Case{2, "-20", -20, -20}}) {
    SCOPED_TRACE(testing::Message() << "kind " << c.kind << " text " << c.text);
    // The custom rows outlive a screen, so each case starts again from the built-in ones.
    Const::resetCustomRows();
    open(c.kind, 2);
    MyTextField* point = points()->field(4);
    enter(point, c.text);
    EXPECT_EQ(point->text(), QString::number(c.stored));
    // Row 2 is the custom scheme in each of the three tables. It is read after the commit, so the
    // check sees what the table holds then.
    const CurveList row = Const::table(c.kind == 0   ? CurveTable::tempDiffModeTempers
                                       : c.kind == 1 ? CurveTable::tempModeTempers
                                                     : CurveTable::powerModeTempers)[2];
    EXPECT_EQ((*row)[4], c.stored);
    EXPECT_EQ(chartY(4), c.chartY);
    delete screen;
  }
}

// Contrast with an empty text, which counts as 0: here the commit is dropped and the field shows
// its former value again. The last text is a whole number but does not fit a 32-bit int.
TEST_F(AdvancedViewTest, TextThatIsNotAWholeNumberLeavesThePointAndReverts) {
  open(0, 2);
  MyTextField* point = points()->field(3);
  const int before = (*Const::tempDiffModeTempers()[2])[3];
  for (const char* text : {"-", "1.5", "abc", "99999999999"}) {
    SCOPED_TRACE(text);
    enter(point, text);
    EXPECT_EQ((*Const::tempDiffModeTempers()[2])[3], before);
    EXPECT_EQ(point->text(), QString::number(before));
  }
}

// Browsing the presets changes only what the screen shows. "应用" then stores kind and scheme, with
// null for the curve, since a preset is fully named by its index.
TEST_F(AdvancedViewTest, PresetSchemesShowTheirRowLockedAndApplyStoresNoCurve) {
  open(1, 2);
  for (int scheme : {0, 1}) {
    SCOPED_TRACE(scheme);
    chooseScheme(scheme);
    EXPECT_EQ(screen->scheme(), scheme);
    const CurveList row = Const::tempModeTempers()[scheme];
    for (int i = 0; i < 10; ++i) {
      EXPECT_EQ(points()->field(i)->text(), QString::number((*row)[i]));
      EXPECT_FALSE(points()->field(i)->lineEdit()->isEnabled());
    }
    EXPECT_EQ(chartY(9), (*row)[9]);
  }
  // The setting still holds the scheme the screen was opened with, although the loop went through
  // 0 and 1.
  EXPECT_EQ(global.config.schemeIndex, 2);  // nothing stored before "应用"
  global.fan.cpuTemp = 45;
  child<QPushButton>(screen, "applyButton")->click();
  ASSERT_TRUE(storedConfig());
  EXPECT_EQ((*storedConfig())["modeIndex"], 1);
  // Scheme 1 is the one the loop chose last.
  EXPECT_EQ((*storedConfig())["schemeIndex"], 1);
  EXPECT_TRUE((*storedConfig())["temperCtl"].is_null());
  EXPECT_EQ(global.fan.lastMode, 4);
  EXPECT_EQ(sent().size(), 1u);
  // Back to the custom scheme: editable again.
  chooseScheme(2);
  EXPECT_TRUE(points()->field(0)->lineEdit()->isEnabled());
}

// Follows one edited point from the field to the stored record, the shared list and the command
// sent.
TEST_F(AdvancedViewTest, ApplyWithTheCustomSchemeStoresTheCurveTheControlThenUses) {
  open(2, 2);
  enter(points()->field(3), "61");
  global.fan.cpuTemp = 45;  // column 3
  child<QPushButton>(screen, "applyButton")->click();
  const auto stored = storedConfig();
  ASSERT_TRUE(stored);
  // The custom row with only index 3 replaced by the typed 61.
  const std::vector<int> expected{0, 0, 15, 61, 35, 50, 55, 60, 65, 70};
  EXPECT_EQ((*stored)["powerCtl"].get<std::vector<int>>(), expected);
  // Only the curve of the kind being applied is stored; the difference kind was not touched.
  EXPECT_TRUE((*stored)["diffCtl"].is_null());
  ASSERT_TRUE(global.config.powerCtl);
  // Comparing shared pointers compares addresses, so table row and setting must be the same list,
  // not equal copies.
  EXPECT_EQ(Const::powerModeTempers()[2], global.config.powerCtl);
  // Power kind 3 with the stored point as the target.
  EXPECT_EQ(sent(), std::vector<std::string>{protocol::autoModeCommand(61, 42, 42, 3)});
  EXPECT_EQ(global.fan.lastMode, 4);
  // An edit after "应用" lands in the stored curve's row.
  enter(points()->field(0), "5");
  EXPECT_EQ((*global.config.powerCtl)[0], 5);
}

// Opening loads the curves of all kinds, not just the one shown: kind 0 is on screen, yet the
// empty kind 1 curve is considered too and passed over.
TEST_F(AdvancedViewTest, StoredCustomCurveComesBackIntoRowTwoWhenTheScreenOpens) {
  global.config.diffCtl =
      std::make_shared<std::vector<int>>(std::vector<int>{1, 2, 3, 4, 5, 6, 7, 8, 9, 10});
  global.config.temperCtl = std::make_shared<std::vector<int>>();  // empty: row 2 stays
  // Taken before opening, so that the pointer comparison below can tell a kept row from a replaced
  // one.
  const CurveList builtIn = Const::tempModeTempers()[2];
  open(0, 2);
  EXPECT_EQ(Const::tempDiffModeTempers()[2], global.config.diffCtl);
  EXPECT_EQ(Const::tempModeTempers()[2], builtIn);
  EXPECT_EQ(points()->field(9)->text(), "10");
  // Shared, not copied: an edit reaches the settings list.
  enter(points()->field(0), "7");
  EXPECT_EQ((*global.config.diffCtl)[0], 7);
}

// A stored curve of three points leaves indexes 3 to 9 open. They show the initial row's values,
// and the first edit writes them into the list, so that it has ten entries.
TEST_F(AdvancedViewTest, AShortStoredCurveShowsTheControlsValuesAndGrowsWhenEdited) {
  global.config.diffCtl = std::make_shared<std::vector<int>>(std::vector<int>{1, 2, 3});
  open(0, 2);
  const auto initial = Const::initialRow(CurveTable::tempDiffModeTempers, 2);
  EXPECT_EQ(points()->field(2)->text(), "3");
  EXPECT_EQ(points()->field(7)->text(), QString::number(initial[7]));
  enter(points()->field(8), "11");
  // The size is asserted first because the lines below index up to 8.
  ASSERT_EQ(global.config.diffCtl->size(), 10u);
  EXPECT_EQ((*global.config.diffCtl)[8], 11);
  // Index 7 was never typed: it was filled from the initial row when the list grew.
  EXPECT_EQ((*global.config.diffCtl)[7], initial[7]);
  EXPECT_EQ((*global.config.diffCtl)[2], 3);
}

// The two indexes fail differently. An unknown kind (5) replaces the view with the empty content;
// a known kind with an unknown scheme (9) keeps fields and chart, but blank and locked.
TEST_F(AdvancedViewTest, KindOrSchemeOutsideTheTablesShowsNothing) {
  open(5, 0);
  EXPECT_EQ(child<QWidget>(screen, "emptyContent")->isVisible(), true);
  EXPECT_TRUE(screen->getTemperatureValues()->empty());
  delete screen;
  open(1, 9);
  EXPECT_TRUE(screen->getTemperatureValues()->empty());
  EXPECT_EQ(points()->field(0)->text(), "");
  EXPECT_FALSE(points()->field(0)->lineEdit()->isEnabled());
  EXPECT_TRUE(screen->advancedView()->chart()->description().series.value(0).points.isEmpty());
}

TEST_F(AdvancedViewTest, PowerLinkOpensThePumpAndFanPage) {
  open(0, 0);
  child<QPushButton>(screen, "powerDetailsButton")->click();
  const QVector<PopRoute*> routes = PopRoute::routes(screen);
  ASSERT_EQ(routes.size(), 1);
  // The route must hold the pump and fan page itself, not just any page.
  EXPECT_NE(routes[0]->findChild<WaterFanControl*>(), nullptr);
  EXPECT_TRUE(PopRoute::pop(screen));
}

}  // namespace
}  // namespace polarune::app
