/*
 * Checks the curve tables, where a scheme picks a row and a column picks one of ten values.
 * Schemes 0 and 1 are looked up as built-in rows; scheme 2 is the custom row, which
 * applyCustomRows takes from the lists in the settings. The table and the settings then hold the
 * same list, so a change through either is seen by both.
 */
#include "common/const.h"

#include <gtest/gtest.h>

#include "common/global.h"

namespace polarune::app {
namespace {

// The settings live in one process-wide object, so it is reset on both sides of each test to keep
// one test's lists out of the next.
class ConstTest : public ::testing::Test {
 protected:
  void SetUp() override { Global::instance().reset(); }
  void TearDown() override { Global::instance().reset(); }
};

TEST_F(ConstTest, CustomRowIsSharedWithTheSettingsList) {
  Config& config = Global::instance().config;
  // The list must be in place before applyCustomRows, which puts this very pointer into the table.
  config.fanPowerCtl =
      std::make_shared<std::vector<int>>(std::vector<int>{1, 2, 3, 4, 5, 6, 7, 8, 9, 10});
  Const::applyCustomRows(config);

  (*Const::tempDiffModeFanPower()[2])[4] = 99;  // a screen edits the row
  EXPECT_EQ((*config.fanPowerCtl)[4], 99);
  (*config.fanPowerCtl)[0] = 11;  // and the other way round
  EXPECT_EQ(Const::value(CurveTable::tempDiffModeFanPower, 2, 0), 11);
  EXPECT_EQ(Const::value(CurveTable::tempDiffModeFanPower, 2, 4), 99);
}

TEST_F(ConstTest, ApplyCustomRowsTakesOnlyNonEmptyLists) {
  Config& config = Global::instance().config;
  // An empty list and the null one below both leave the initial row in place.
  config.diffCtl = std::make_shared<std::vector<int>>();
  config.temperCtl = std::make_shared<std::vector<int>>(std::vector<int>{40});
  config.powerCtl = nullptr;
  // Eleven values are stored; row() gives the first ten.
  config.waterPowerCtl =
      std::make_shared<std::vector<int>>(std::vector<int>{1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11});
  Const::applyCustomRows(config);

  EXPECT_EQ(Const::row(CurveTable::tempDiffModeTempers, 2),
            (std::array<int, 10>{0, 0, 2, 5, 7, 8, 9, 9, 9, 9}));
  // A single stored value replaces column 0; the other columns keep their initial values.
  EXPECT_EQ(Const::tempModeTempers()[2], config.temperCtl);
  EXPECT_EQ(Const::row(CurveTable::tempModeTempers, 2),
            (std::array<int, 10>{40, 30, 27, 26, 25, 24, 23, 22, 21, 20}));
  EXPECT_EQ(Const::row(CurveTable::powerModeTempers, 2),
            (std::array<int, 10>{0, 0, 15, 25, 35, 50, 55, 60, 65, 70}));
  EXPECT_EQ(Const::row(CurveTable::tempDiffModeWaterPower, 2),
            (std::array<int, 10>{1, 2, 3, 4, 5, 6, 7, 8, 9, 10}));

  // Undoes the replacement: column 0 goes from the stored 40 back to 30.
  Const::resetCustomRows();
  EXPECT_EQ(Const::value(CurveTable::tempModeTempers, 2, 0), 30);
}

TEST_F(ConstTest, LookupOfTheBuiltInRows) {
  struct Case {
    CurveTable table;
    int scheme, column;
    std::optional<int> value;
  };
  const Case cases[] = {
      {CurveTable::tempDiffModeTempers, 1, 4, 7},
      {CurveTable::tempModeTempers, 1, 9, 15},
      {CurveTable::powerModeTempers, 0, 2, 15},
      {CurveTable::tempDiffModeFanPower, 1, 9, 59},
      {CurveTable::tempDiffModeWaterPower, 1, 9, 55},
      // A hand-edited scheme or a column outside the table gives no value.
      {CurveTable::tempDiffModeTempers, 3, 0, std::nullopt},
      {CurveTable::tempDiffModeTempers, -1, 0, std::nullopt},
      {CurveTable::tempDiffModeTempers, 0, 10, std::nullopt},
  };
  // value() returns an optional, so an out-of-range lookup compares as nullopt and not as some
  // number.
  for (const auto& c : cases) {
    EXPECT_EQ(Const::value(c.table, c.scheme, c.column), c.value)
        << static_cast<int>(c.table) << " " << c.scheme << " " << c.column;
  }
  EXPECT_EQ(Const::KMoreControls().at(3), "拟和制冷");
  EXPECT_EQ(Const::KMoreControls().size(), 4u);
}

}  // namespace
}  // namespace polarune::app
