// The automatic control: lookup, the two protocols' decisions, and the periodic windows, with
// the commands observed on the bridge and the printed lines on standard output.
#include <gtest/gtest.h>

#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "bridge_fixture.h"
#include "common/const.h"

namespace polarune::app {
namespace {

using Texts = std::vector<std::string>;

class AutoControlTest : public BridgeFixture {
 protected:
  // Runs `action` and returns what it printed.
  template <class F>
  std::string printed(F action) {
    // GoogleTest allows one capture of standard output at a time, so `action` must not call
    // `printed` itself.
    testing::internal::CaptureStdout();
    action();
    return testing::internal::GetCapturedStdout();
  }
};

TEST(CalcCpuRangeValue, PicksTheColumnOfTheTemperatureBand) {
  // Each value gives away its column: 100 is column 0 and 109 is column 9.
  const std::vector<int> row = {100, 101, 102, 103, 104, 105, 106, 107, 108, 109};
  const double nan = std::numeric_limits<double>::quiet_NaN();
  struct Case {
    double t;
    int value;
  };
  // Columns are ten degrees wide and start at 10, so 35.2 falls in column 2 and 99.9 in column 8.
  // The last column takes what lies outside: below 10, from 100 up, and NaN.
  const std::vector<Case> cases = {{9.9, 109},  {10, 100},  {20, 101},  {35.2, 102},
                                   {99.9, 108}, {100, 109}, {150, 109}, {nan, 109}};
  for (const auto& c : cases) {
    EXPECT_EQ(NativeMethod::calcCpuRangeValue(c.t, row), c.value) << c.t;
    EXPECT_EQ(NativeMethod::calcWaterAndFanOfCpuRangeValue(c.t, row), c.value) << c.t;
  }
  // 45 asks for column 3 of a row that has two, and the result is 0.
  EXPECT_EQ(NativeMethod::calcCpuRangeValue(45, {1, 2}), 0);  // never reads past the row
}

TEST_F(AutoControlTest, NewProtocolTargetsByControlKind) {
  struct Case {
    const char* what;
    int modeIndex;
    int scheme;  // schemeIndex, waterScheme and fanScheme alike
    double t;
    std::string line;  // "" when nothing is printed
    Texts sent;
  };
  // The printed numbers can be found in the command in hex: target 28 is 1c, 25 is 19, pump 55 is
  // 37 and fan 59 is 3b. A temperature in no band still sends a command, with target 0, whereas an
  // unknown kind or a scheme outside the tables neither prints nor sends.
  const std::vector<Case> cases = {
      {"band control, 60 is in no band",
       -1,
       0,
       60,
       "傻瓜模式->根据cpu温度自动切换温差 0 water 42 fan 42\n",
       {"840002010002002a000002002a000004001e0000"}},
      {"band control, entertainment band",
       -1,
       0,
       70,
       "傻瓜模式->根据cpu温度自动切换温差 3 water 42 fan 42\n",
       {"840002010302002a000002002a000004001e0000"}},
      {"band control, above expert start",
       -1,
       0,
       85,
       "傻瓜模式->根据cpu温度自动切换温差 7 water 42 fan 42\n",
       {"840002010702002a000002002a000004001e0000"}},
      {"difference curve",
       0,
       0,
       45,
       "自动模式->根据cpu温度自动切换温差 3 water 42 fan 42\n",
       {"840002010302002a000002002a000004001e0000"}},
      {"temperature curve",
       1,
       0,
       45,
       "自动模式->根据cpu温度自动切换温度 28 water 42 fan 42\n",
       {"840002021c02002a000002002a000004001e0000"}},
      {"power curve",
       2,
       0,
       45,
       "自动模式->根据cpu温度自动切换功率 25 water 42 fan 42\n",
       {"840002031902002a000002002a000004001e0000"}},
      {"aggressive rows, pump and fan differ at the top",
       0,
       1,
       120,
       "自动模式->根据cpu温度自动切换温差 12 water 55 fan 59\n",
       {"840002010c020037000002003b000004001e0000"}},
      {"unknown control kind", 5, 0, 45, "", {}},
      {"scheme outside the tables", 0, 3, 45, "", {}},
  };
  for (const auto& c : cases) {
    global.reset();
    global.config.modeIndex = c.modeIndex;
    global.config.schemeIndex = global.config.waterScheme = global.config.fanScheme = c.scheme;
    // A sent command adds its own log line after the mode's line, so a case that sends nothing
    // must print nothing at all.
    EXPECT_EQ(printed([&] { native.newFanAutoSettingFan(c.t); }),
              c.line + (c.sent.empty() ? "" : "log   info  cmd " + c.sent[0] + "\n"))
        << c.what;
    // Reading the list also empties it, which keeps one case's command out of the next.
    EXPECT_EQ(sent(), c.sent) << c.what;
  }
}

TEST_F(AutoControlTest, AShortCustomRowKeepsTheBuiltInValuesForMissingColumns) {
  global.config.diffCtl = std::make_shared<std::vector<int>>(std::vector<int>{1, 2});
  // Has to come after `diffCtl` is set, as it carries the stored list over into the table that
  // scheme 2 selects.
  Const::applyTargetCustomRows(global.config);
  global.config.schemeIndex = 2;
  // Column 1 of {1, 2} gives target 2. Column 3 lies past the stored list, so the second call
  // gives the built-in 5.
  native.newFanAutoSettingFan(25);  // column 1: from the stored list
  native.newFanAutoSettingFan(45);  // column 3: the built-in custom value
  EXPECT_EQ(sent(), (Texts{"84000201020200230000020023000004001e0000",
                           "840002010502002a000002002a000004001e0000"}));
}

TEST_F(AutoControlTest, OldProtocolSwitchesModesByBand) {
  struct Case {
    double t;
    std::string out;  // printed lines in order, the command's log line included
    int lastMode;
  };
  const std::string cmdLine = "log   info  cmd ";
  // The order of output differs by band: for expert and document mode the mode's line comes before
  // the command, for entertainment mode after it. The limits themselves belong to no band: 80 and
  // 60 print nothing and leave the mode at 3.
  const std::vector<Case> cases = {
      {85,
       "老协议 自动模式 专家模式 2\n" + cmdLine +
           "42001032060007"
           "64323701026404500600\n",
       2},
      {70,
       cmdLine + "41001050060003"
                 "64323701026404500600\n"
                 "老协议 自动模式 娱乐模式 1\n",
       1},
      {30,
       "老协议 自动模式 文档模式 0\n" + cmdLine +
           "400010500a0000"
           "64323701025a04500600\n",
       0},
      {80, "", 3},
      {60, "", 3},
      {0, "", 3},
  };
  for (const auto& c : cases) {
    global.reset();
    // Starting from 3 shows whether a switch took place, since the three bands set 2, 1 and 0.
    global.fan.lastMode = 3;
    EXPECT_EQ(printed([&] { native.oldFanSettingFan(c.t); }), c.out) << c.t;
    EXPECT_EQ(global.fan.lastMode, c.lastMode) << c.t;
    sent();
  }
}

TEST_F(AutoControlTest, UnsetBandBoundsCountAsANewRecords) {
  global.config.startTemperatureOfExpertMode.reset();
  global.config.startTemperatureOfEntertainmentMode.reset();
  global.config.endTemperatureOfEntertainmentMode.reset();
  global.fan.lastMode = 3;
  // The two commands are the same as for 85 and 70 with the bounds set. The second goes out
  // although the first has already changed `lastMode`, so this method does not check the mode
  // itself; `autoControlStep` does.
  native.oldFanSettingFan(85);
  native.oldFanSettingFan(70);
  EXPECT_EQ(sent(), (Texts{"42001032060007"
                           "64323701026404500600",
                           "41001050060003"
                           "64323701026404500600"}));
}

TEST_F(AutoControlTest, NewProtocolStepAveragesTheLastFiveSamples) {
  global.fan.version = 3;
  global.fan.lastMode = 4;
  global.config.modeIndex = 2;
  // With four samples the step does nothing and keeps them, so the window can go on filling up.
  global.newModeSecondTempers = {43, 44, 45, 46};
  native.autoControlStep();
  EXPECT_EQ(sent(), Texts{});
  EXPECT_EQ(global.newModeSecondTempers.size(), 4u);

  global.newModeSecondTempers.push_back(47);  // mean 45: column 3 of the safe power row
  native.autoControlStep();
  EXPECT_EQ(sent(), Texts{"840002031902002a000002002a000004001e0000"});
  EXPECT_TRUE(global.newModeSecondTempers.empty());
}

TEST_F(AutoControlTest, TheNewProtocolWindowOnAnOldCoolerIsEmptiedWithoutSending) {
  global.fan.version = 0;
  global.fan.lastMode = 4;
  // The window is full, and mode 4 would make a new cooler send. Here it must still be emptied, or
  // the list would keep growing.
  global.newModeSecondTempers = {45, 45, 45, 45, 45};
  native.autoControlStep();
  EXPECT_EQ(sent(), Texts{});
  EXPECT_TRUE(global.newModeSecondTempers.empty());
}

TEST_F(AutoControlTest, OldProtocolActsOnceEverySixtySamplesUntilABandMatched) {
  global.fan.version = 0;
  global.fan.lastMode = 3;
  global.tempers.assign(55, 20.0);
  // 55 samples of 20 and 4 of 70 make 59, one short of a window. With the sixtieth, the mean of
  // the last five is 70, while the mean of the whole list would be about 24 and miss the
  // entertainment band.
  global.tempers.insert(global.tempers.end(), 4, 70.0);
  native.autoControlStep();  // 59 samples: not yet
  EXPECT_EQ(sent(), Texts{});
  global.tempers.push_back(70);  // 60 samples; only the last five count: entertainment band
  native.autoControlStep();
  EXPECT_EQ(sent(), Texts{"41001050060003"
                          "64323701026404500600"});
  EXPECT_EQ(global.fan.lastMode, 1);
  EXPECT_TRUE(global.tempers.empty());

  // The switch ended automatic mode: the next window only empties the list.
  global.tempers.assign(60, 90.0);
  native.autoControlStep();
  EXPECT_EQ(sent(), Texts{});
  EXPECT_TRUE(global.tempers.empty());
}

}  // namespace
}  // namespace polarune::app
